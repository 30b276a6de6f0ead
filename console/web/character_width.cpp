#include <cwchar>

#include "console/keys.hpp"
#include "console/screen_record.hpp"

namespace almanac {

// The width of a character as Unicode gives it (the C library's wcwidth, which
// needs no locale here): the page's terminal counts the same.
int character_width(std::string_view bytes) {
    if (bytes.size() <= 1) return 1;
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    const std::uint8_t continuations = continuations_after(lead);
    if (continuations + 1U != bytes.size()) return 1;
    char32_t c = lead & (0x3FU >> continuations);
    for (std::size_t i = 1; i < bytes.size(); ++i) c = (c << 6) | (static_cast<std::uint8_t>(bytes[i]) & 0x3FU);
    const int width = ::wcwidth(static_cast<wchar_t>(c));
    return width < 0 ? 1 : width > 2 ? 2 : width;
}

}  // namespace almanac
