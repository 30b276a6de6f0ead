#include "console/character_width.hpp"

#include <algorithm>
#include <cstdint>

#include "console/character_width_table.hpp"
#include "console/keys.hpp"

namespace almanac {

int unicode_width(char32_t c) {
    const auto* const after =
        std::upper_bound(CHARACTER_WIDTHS.begin(), CHARACTER_WIDTHS.end(), c,
                         [](char32_t code, const WidthRange& range) { return code < range.first; });
    if (after == CHARACTER_WIDTHS.begin()) return 1;
    const WidthRange& range = *(after - 1);
    return c <= range.last ? range.width : 1;
}

int utf8_width(std::string_view bytes) {
    if (bytes.empty()) return 1;
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    if (lead < 0x80) return 1;
    const std::uint8_t continuations = continuations_after(lead);
    if (continuations == 0 || bytes.size() != continuations + 1U) return 1;
    // The lead byte's bits below its length marker, then six from each
    // continuation byte.
    char32_t c = lead & (0x3FU >> continuations);
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (!continues_character(lead, i, b)) return 1;
        c = (c << 6) | (b & 0x3FU);
    }
    return unicode_width(c);
}

}  // namespace almanac
