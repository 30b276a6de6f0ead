#include "console/character_width.hpp"

namespace almanac {

// The page's terminal reads UTF-8 and counts Unicode's widths.
int character_width(std::string_view bytes) { return utf8_width(bytes); }

}  // namespace almanac
