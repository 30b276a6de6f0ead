#include "console/windows/console_keys.hpp"

#include <cstdint>

namespace almanac::windows {
namespace {

bool is_modifier(WORD virtual_key) {
    switch (virtual_key) {
        case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
        case VK_LWIN: case VK_RWIN:
            return true;
        default: return false;
    }
}

// Alt without Ctrl: with Ctrl it is AltGr, or a chord a layout makes a
// character of.
bool alt_alone(DWORD control_state) {
    constexpr DWORD alt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
    constexpr DWORD ctrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
    return (control_state & alt) != 0 && (control_state & ctrl) == 0;
}

// The PC keyboard's extended code of a key from its scan code: the same,
// but for F11 and F12, whose codes follow F10's otherwise.
std::uint8_t extended_code(WORD scan_code) {
    if (scan_code == 0x57) return scan::f11;
    if (scan_code == 0x58) return scan::f12;
    return static_cast<std::uint8_t>(scan_code);
}

Key character_key(char32_t c) {
    Key key{false, 0, {}, 0, Paste::none};
    const auto put = [&key](unsigned value) { key.bytes[key.length++] = static_cast<std::uint8_t>(value); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return key;
}

constexpr char32_t REPLACEMENT = 0xFFFD;  // a surrogate without its other half

}  // namespace

std::optional<Key> ConsoleKeys::take(const KEY_EVENT_RECORD& event) {
    if (is_modifier(event.wVirtualKeyCode)) return std::nullopt;
    if (alt_alone(event.dwControlKeyState)) {
        high_surrogate_ = 0;
        return Key{true, scan::unknown, {}, 0, Paste::none};
    }
    const wchar_t unit = event.uChar.UnicodeChar;
    if (unit == 0) return Key{true, extended_code(event.wVirtualScanCode), {}, 0, Paste::none};
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate_ = unit;
        return std::nullopt;
    }
    const wchar_t high = high_surrogate_;
    high_surrogate_ = 0;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (high == 0) return character_key(REPLACEMENT);
        return character_key(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
                             (static_cast<char32_t>(unit) - 0xDC00));
    }
    return character_key(unit);
}

}  // namespace almanac::windows
