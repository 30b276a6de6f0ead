// Decoding of the bytes a terminal sends for one key press.
//
// Cursor, editing and function keys arrive as escape sequences (ESC [ ...,
// ESC O x); each whole sequence becomes one extended key: code 0 and a PC scan
// code, as the keyboard of a text console delivers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace almanac {

inline constexpr std::uint8_t ESCAPE = 27;

// PC scan codes of the extended keys a terminal can send.
namespace scan {
inline constexpr std::uint8_t unknown = 0;
inline constexpr std::uint8_t ctrl_2 = 3;  // what a NUL byte (Ctrl-@, Ctrl-Space) is on a PC
inline constexpr std::uint8_t f1 = 59;     // F1 to F10 are 59 to 68
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
}  // namespace scan

// Longest sequence taken as one key; a longer one is cut there.
inline constexpr std::size_t MAX_KEY_SEQUENCE = 16;

struct DecodedKey {
    std::size_t consumed;  // bytes making up the key; 0 when more are needed
    std::uint8_t code;     // the key's code, 0 for an extended key
    std::uint8_t scan;     // an extended key's scan code

    bool extended() const { return code == 0; }
};

// Decodes the key at the start of bytes. With more_may_follow, a sequence that
// the bytes only begin yields consumed 0; without it, every non-empty input
// yields a key of at least one byte. Never reads or consumes past the bytes.
DecodedKey decode_key(std::span<const std::uint8_t> bytes, bool more_may_follow);

}  // namespace almanac
