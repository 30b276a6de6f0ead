#include "console/character_width.hpp"

namespace almanac {

// The console takes UTF-16 whatever the code page; its widths are Unicode's.
int character_width(std::string_view bytes) { return utf8_width(bytes); }

}  // namespace almanac
