#include <array>

#include "console/screen_record.hpp"
#include "console/windows/io.hpp"

namespace almanac {

// From the character's type as Windows knows it: a non-spacing mark joins
// the character before it; ideographs, kana and full-width forms take two
// columns, and so do Hangul and the ideographs beyond the first plane.
int character_width(std::string_view bytes) {
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) return 1;
    std::array<wchar_t, 2> units{};
    const int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                            static_cast<int>(bytes.size()), units.data(), 2);
    if (count == 2) {
        const char32_t c = 0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) +
                           (static_cast<char32_t>(units[1]) - 0xDC00);
        return c >= 0x20000 && c <= 0x3FFFD ? 2 : 1;
    }
    if (count != 1) return 1;
    const wchar_t c = units[0];
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xAC00 && c <= 0xD7A3)) return 2;
    WORD type = 0;
    if (::GetStringTypeW(CT_CTYPE3, &c, 1, &type) == 0) return 1;
    if ((type & C3_NONSPACING) != 0) return 0;
    const bool wide = (type & (C3_FULLWIDTH | C3_IDEOGRAPH)) != 0 ||
                      ((type & (C3_HIRAGANA | C3_KATAKANA)) != 0 && (type & C3_HALFWIDTH) == 0);
    return wide ? 2 : 1;
}

}  // namespace almanac
