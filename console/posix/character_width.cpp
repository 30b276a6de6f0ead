#include "console/character_width.hpp"

#include <langinfo.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace almanac {

// In a UTF-8 locale the widths are Unicode's, as the terminal's own are; in
// another the locale's own characters and widths.
int character_width(std::string_view bytes) {
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) return 1;
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0) return utf8_width(bytes);
    std::mbstate_t state{};
    wchar_t wide = 0;
    if (std::mbrtowc(&wide, bytes.data(), bytes.size(), &state) != bytes.size()) return 1;
    const int width = ::wcwidth(wide);
    return width < 0 ? 1 : std::min(width, 2);
}

}  // namespace almanac
