#include <array>

#include "console/screen_record.hpp"
#include "console/windows/io.hpp"

namespace almanac {

// A mark of the combining blocks joins the character before it (Windows
// calls letters with accents non-spacing too, so its type cannot tell);
// ideographs, kana and full-width forms, by their type as Windows knows it,
// take two columns, and so do Hangul and the ideographs beyond the first
// plane.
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
    const auto within = [c](wchar_t first, wchar_t last) { return c >= first && c <= last; };
    if (within(0x0300, 0x036F) || within(0x1AB0, 0x1AFF) || within(0x1DC0, 0x1DFF) ||
        within(0x20D0, 0x20FF) || within(0xFE20, 0xFE2F)) {
        return 0;
    }
    if (within(0x1100, 0x115F) || within(0xAC00, 0xD7A3)) return 2;
    WORD type = 0;
    if (::GetStringTypeW(CT_CTYPE3, &c, 1, &type) == 0) return 1;
    const bool wide = (type & (C3_FULLWIDTH | C3_IDEOGRAPH)) != 0 ||
                      ((type & (C3_HIRAGANA | C3_KATAKANA)) != 0 && (type & C3_HALFWIDTH) == 0);
    return wide ? 2 : 1;
}

}  // namespace almanac
