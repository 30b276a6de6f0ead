// Decoding of the bytes a terminal sends for one key press.
//
// The decoder takes the bytes one at a time and gives back each whole key,
// whatever its length:
// - a character: one byte, or a UTF-8 lead byte and its continuation bytes
//   (a byte that cannot start a character is a key of its own);
// - an extended key, code 0 and a PC scan code as the keyboard of a text
//   console delivers them: a control sequence (ESC [, parameter and
//   intermediate bytes, a final byte from 0x40 to 0x7E), an SS3 sequence
//   (ESC O and one byte), or ESC before a whole sequence or a character
//   (the terminal's Alt prefix);
// - an X10 mouse report (ESC [ M and three bytes of any value): one extended
//   key;
// - a bracketed paste: ESC [ 200 ~ begins it and ESC [ 201 ~ ends it, each a
//   key of its own, and the characters between are keys marked as pasted,
//   control characters included (of an escape sequence, its ESC or ESC [
//   is dropped).
// A key whose bytes stop coming before it is whole (a lone Esc, a broken-off
// sequence) is given back by finish() once the console decides nothing more
// is on its way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace almanac {

inline constexpr std::uint8_t ESCAPE = 27;

// UTF-8 as the decoder and the console's record of the screen read it.
constexpr bool is_continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }
// How many continuation bytes follow a UTF-8 lead byte; 0 for a byte that
// cannot begin a character of several bytes.
constexpr std::uint8_t continuations_after(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}
// Whether the byte goes on a character begun with the lead byte and `length`
// bytes so far: a continuation byte, and as the second one of E0, ED, F0 or
// F4 one that makes no overlong form, surrogate or code point past U+10FFFF
// (each byte of those the terminal shows as a character of its own).
constexpr bool continues_character(std::uint8_t lead, std::size_t length, std::uint8_t b) {
    if (length > 1) return is_continuation(b);
    switch (lead) {
        case 0xE0: return b >= 0xA0 && b <= 0xBF;
        case 0xED: return b >= 0x80 && b <= 0x9F;
        case 0xF0: return b >= 0x90 && b <= 0xBF;
        case 0xF4: return b >= 0x80 && b <= 0x8F;
        default: return is_continuation(b);
    }
}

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

// Where a key stands in a bracketed paste.
enum class Paste : std::uint8_t { none, begins, text, ends };

struct Key {
    bool extended;
    std::uint8_t scan;                  // an extended key's scan code
    std::array<std::uint8_t, 4> bytes;  // a character's bytes
    std::uint8_t length;                // how many of them
    Paste paste;

    // The code a key read returns: 0 for an extended key, else the
    // character's first byte (a non-ASCII character's lead byte, so never
    // "Y" or "y").
    std::uint8_t code() const { return extended ? 0 : bytes[0]; }
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), length}; }
};

class KeyDecoder {
public:
    struct Step {
        std::optional<Key> key;  // a key made whole by this byte, or ended before it
        bool byte_used;          // false: the byte begins the next key; feed it again
    };

    Step feed(std::uint8_t byte);

    // Nothing more is coming: the key begun so far, if any.
    std::optional<Key> finish();

    // Whether a key has begun and is not yet whole.
    bool pending() const { return state_ != State::ground || in_paste_; }

private:
    enum class State : std::uint8_t {
        ground, escape, control_sequence, linux_function_key, ss3, mouse, character
    };

    Step complete(const Key& key, bool byte_used);
    Step extended_key(std::uint8_t scan_code, bool byte_used);
    Step finish_with(bool byte_used);
    Step feed_paste(std::uint8_t byte);
    // The key that ends a paste, whose end came or never will.
    Step end_paste();
    Step begin_character(std::uint8_t byte);

    State state_ = State::ground;
    bool alt_ = false;               // an ESC came before the key now being read
    bool parameters_begun_ = false;  // a control sequence has had a byte after its ESC [
    unsigned first_parameter_ = 0;   // the digits before any ';', capped
    bool first_parameter_done_ = false;
    std::array<std::uint8_t, 4> character_{};
    std::uint8_t character_length_ = 0;
    std::uint8_t character_needed_ = 0;
    std::uint8_t mouse_bytes_left_ = 0;
    bool in_paste_ = false;
    std::uint8_t paste_end_matched_ = 0;  // bytes of ESC [ 201 ~ seen so far
};

}  // namespace almanac
