// The keys of a Windows console's key presses: as a terminal's keys decode
// on Linux, Alt and a key one extended key without a scan code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/windows/console_keys.hpp"

namespace almanac::windows {
namespace {

struct Press {
    WORD virtual_key;
    WORD scan_code;
    wchar_t unit;
    DWORD control_state;
};

// "ext N" an extended key with scan code N, or the character's text.
std::string keys_of(const std::vector<Press>& presses) {
    ConsoleKeys keys;
    std::string seen;
    for (const Press& p : presses) {
        KEY_EVENT_RECORD event{};
        event.bKeyDown = TRUE;
        event.wRepeatCount = 1;
        event.wVirtualKeyCode = p.virtual_key;
        event.wVirtualScanCode = p.scan_code;
        event.uChar.UnicodeChar = p.unit;
        event.dwControlKeyState = p.control_state;
        const auto key = keys.take(event);
        if (!key) continue;
        if (!seen.empty()) seen += " ";
        seen += key->extended ? "ext " + std::to_string(key->scan) : std::string(key->text());
    }
    return seen;
}

TEST(ConsoleKeys, AreTheKeysATerminalSends) {
    constexpr DWORD left_alt = LEFT_ALT_PRESSED;
    constexpr DWORD right_alt = RIGHT_ALT_PRESSED;
    constexpr DWORD alt_gr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
    constexpr DWORD shift = SHIFT_PRESSED;
    const Press alt{VK_MENU, 0x38, 0, left_alt};
    struct Case {
        std::string name;
        std::vector<Press> presses;
        std::string expected;
    };
    const Case cases[] = {
        {"a letter", {{'X', 0x2D, L'x', 0}}, "x"},
        {"a capital, Shift alone", {{VK_SHIFT, 0x2A, 0, shift}, {'Y', 0x15, L'Y', shift}}, "Y"},
        {"Ctrl-W, a control character", {{'W', 0x11, 0x17, LEFT_CTRL_PRESSED}}, "\x17"},
        {"Alt-x", {alt, {'X', 0x2D, L'x', left_alt}}, "ext 0"},
        {"Alt-y with the right Alt", {{'Y', 0x15, L'y', right_alt}}, "ext 0"},
        {"Alt-Shift-Y", {{'Y', 0x15, L'Y', left_alt | shift}}, "ext 0"},
        {"Alt-1", {{'1', 0x02, L'1', left_alt}}, "ext 0"},
        {"Alt-Up", {{VK_UP, 0x48, 0, left_alt | ENHANCED_KEY}}, "ext 0"},
        {"AltGr types a character", {{'Q', 0x10, L'@', alt_gr}}, "@"},
        {"AltGr-E, the euro sign", {{'E', 0x12, 0x20AC, alt_gr}}, "\xe2\x82\xac"},
        {"Ctrl-Alt with the left keys as well", {{'2', 0x03, L'@', LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED}}, "@"},
        {"Up", {{VK_UP, 0x48, 0, ENHANCED_KEY}}, "ext 72"},
        {"F11", {{VK_F11, 0x57, 0, 0}}, "ext 133"},
        {"Alt alone is no key", {alt}, ""},
        {"a surrogate pair, one character", {{0, 0, 0xD83D, 0}, {0, 0, 0xDE00, 0}}, "\xf0\x9f\x98\x80"},
        {"a second half alone", {{0, 0, 0xDE00, 0}}, "\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keys_of(c.presses), c.expected);
    }
}

}  // namespace
}  // namespace almanac::windows
