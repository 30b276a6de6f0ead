#include "console/keys.hpp"

namespace almanac {
namespace {

constexpr DecodedKey need_more{0, 0, 0};

constexpr DecodedKey extended(std::size_t consumed, std::uint8_t scan_code) {
    return {consumed, 0, scan_code};
}

// Final byte of ESC [ A or of ESC O A: cursor keys, Home, End, F1 to F4.
constexpr std::uint8_t scan_of_letter(std::uint8_t letter) {
    switch (letter) {
        case 'A': return scan::up;
        case 'B': return scan::down;
        case 'C': return scan::right;
        case 'D': return scan::left;
        case 'H': return scan::home;
        case 'F': return scan::end;
        case 'P': return scan::f1;
        case 'Q': return scan::f1 + 1;
        case 'R': return scan::f1 + 2;
        case 'S': return scan::f1 + 3;
        default: return scan::unknown;
    }
}

// Number of ESC [ n ~: editing and function keys as VT220 and xterm send them.
constexpr std::uint8_t scan_of_number(unsigned number) {
    switch (number) {
        case 1: case 7: return scan::home;
        case 2: return scan::insert;
        case 3: return scan::del;
        case 4: case 8: return scan::end;
        case 5: return scan::page_up;
        case 6: return scan::page_down;
        case 11: case 12: case 13: case 14: case 15:
            return static_cast<std::uint8_t>(scan::f1 + (number - 11));
        case 17: case 18: case 19: case 20: case 21:
            return static_cast<std::uint8_t>(scan::f1 + 5 + (number - 17));
        case 23: return scan::f11;
        case 24: return scan::f12;
        default: return scan::unknown;
    }
}

constexpr bool is_parameter_or_intermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
constexpr bool is_final(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The first parameter of a control sequence: the digits before any ';'.
unsigned first_parameter(std::span<const std::uint8_t> parameters) {
    unsigned number = 0;
    for (const std::uint8_t b : parameters) {
        if (b < '0' || b > '9') break;
        if (number < 1000) number = number * 10 + (b - '0');
    }
    return number;
}

// bytes starts with ESC [.
DecodedKey decode_control_sequence(std::span<const std::uint8_t> bytes, bool more_may_follow) {
    const std::size_t limit = bytes.size() < MAX_KEY_SEQUENCE ? bytes.size() : MAX_KEY_SEQUENCE;
    // The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
    if (limit >= 3 && bytes[2] == '[') {
        if (limit == 3) return more_may_follow ? need_more : extended(3, scan::unknown);
        const std::uint8_t letter = bytes[3];
        const bool function_key = letter >= 'A' && letter <= 'E';
        return extended(4, function_key ? static_cast<std::uint8_t>(scan::f1 + (letter - 'A'))
                                        : scan::unknown);
    }
    std::size_t i = 2;
    while (i < limit && is_parameter_or_intermediate(bytes[i])) ++i;
    if (i == limit) {
        const bool may_grow = more_may_follow && limit == bytes.size() && limit < MAX_KEY_SEQUENCE;
        return may_grow ? need_more : extended(limit, scan::unknown);
    }
    const std::uint8_t final_byte = bytes[i];
    if (!is_final(final_byte)) return extended(i, scan::unknown);  // broken off; the rest is new
    const std::uint8_t code = final_byte == '~'
        ? scan_of_number(first_parameter(bytes.subspan(2, i - 2)))
        : scan_of_letter(final_byte);
    return extended(i + 1, code);
}

}  // namespace

DecodedKey decode_key(std::span<const std::uint8_t> bytes, bool more_may_follow) {
    if (bytes.empty()) return need_more;
    const std::uint8_t first = bytes[0];
    if (first == 0) return extended(1, scan::ctrl_2);
    if (first != ESCAPE) return {1, first, 0};
    if (bytes.size() == 1) return more_may_follow ? need_more : DecodedKey{1, ESCAPE, 0};

    const std::uint8_t second = bytes[1];
    if (second == '[') return decode_control_sequence(bytes, more_may_follow);
    if (second == 'O') {
        if (bytes.size() == 2) return more_may_follow ? need_more : extended(2, scan::unknown);
        return extended(3, scan_of_letter(bytes[2]));
    }
    // ESC and one more key at once: the terminal's Meta (Alt) prefix.
    return extended(2, scan::unknown);
}

}  // namespace almanac
