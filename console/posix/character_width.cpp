/*
 * Measures a character's columns by the locale, answering 0 to 2 and falling back to 1.
 */
#include <algorithm>
#include <cwchar>

#include "console/screen_record.hpp"

namespace almanac {

int character_width(std::string_view bytes) {
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) return 1;
    std::mbstate_t state{};
    wchar_t wide = 0;
    // Empty, incomplete or invalid bytes fail this match.
    if (std::mbrtowc(&wide, bytes.data(), bytes.size(), &state) != bytes.size()) return 1;
    const int width = ::wcwidth(wide);
    return width < 0 ? 1 : std::min(width, 2);
}

}  // namespace almanac
