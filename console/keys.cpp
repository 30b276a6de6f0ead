#include "console/keys.hpp"

namespace almanac {
namespace {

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

constexpr unsigned PASTE_BEGIN = 200;  // ESC [ 200 ~
constexpr std::string_view PASTE_END = "\x1b[201~";
constexpr std::uint8_t MOUSE_REPORT = 'M';  // ESC [ M, then button, column and row
constexpr std::uint8_t MOUSE_REPORT_BYTES = 3;

constexpr Key character_key(std::uint8_t byte, Paste paste) {
    return {false, scan::unknown, {byte}, 1, paste};
}

}  // namespace

KeyDecoder::Step KeyDecoder::complete(const Key& key, bool byte_used) {
    state_ = State::ground;
    alt_ = false;
    return {key, byte_used};
}

// With the Alt prefix every key is an extended key without a scan code of
// its own.
KeyDecoder::Step KeyDecoder::extended_key(std::uint8_t scan_code, bool byte_used) {
    return complete({true, alt_ ? scan::unknown : scan_code, {}, 0, Paste::none}, byte_used);
}

// A lead byte of a character of several bytes; its continuation bytes follow.
KeyDecoder::Step KeyDecoder::begin_character(std::uint8_t byte) {
    state_ = State::character;
    character_ = {byte};
    character_length_ = 1;
    character_needed_ = continuations_after(byte);
    return {std::nullopt, true};
}

// Inside a paste every byte is text, until the whole of ESC [ 201 ~; the
// bytes of a broken-off end are dropped.
KeyDecoder::Step KeyDecoder::feed_paste(std::uint8_t byte) {
    if (paste_end_matched_ > 0 || byte == ESCAPE) {
        if (byte == static_cast<std::uint8_t>(PASTE_END[paste_end_matched_])) {
            if (++paste_end_matched_ < PASTE_END.size()) return {std::nullopt, true};
            return end_paste();
        }
        paste_end_matched_ = 0;
        if (byte == ESCAPE) return feed_paste(byte);
    }
    if (continuations_after(byte) > 0) return begin_character(byte);
    return complete(character_key(byte, Paste::text), true);
}

KeyDecoder::Step KeyDecoder::end_paste() {
    in_paste_ = false;
    paste_end_matched_ = 0;
    return complete({true, scan::unknown, {}, 0, Paste::ends}, true);
}

KeyDecoder::Step KeyDecoder::feed(std::uint8_t byte) {
    switch (state_) {
        case State::ground:
            if (in_paste_) return feed_paste(byte);
            if (byte == 0) return extended_key(scan::ctrl_2, true);
            if (byte == ESCAPE) {
                state_ = State::escape;
                return {std::nullopt, true};
            }
            if (continuations_after(byte) > 0) return begin_character(byte);
            return alt_ ? extended_key(scan::unknown, true)
                        : complete(character_key(byte, Paste::none), true);

        case State::escape:
            if (byte == '[' || byte == 'O') {
                state_ = byte == '[' ? State::control_sequence : State::ss3;
                parameters_begun_ = false;
                first_parameter_ = 0;
                first_parameter_done_ = false;
                return {std::nullopt, true};
            }
            if (byte == ESCAPE && !alt_) {  // ESC and a sequence of its own: Alt and that key
                alt_ = true;
                return {std::nullopt, true};
            }
            if (byte == ESCAPE) return extended_key(scan::unknown, false);  // Alt-Esc; a new key begins
            alt_ = true;
            state_ = State::ground;
            return feed(byte);

        case State::control_sequence: {
            const bool first = !parameters_begun_;
            parameters_begun_ = true;
            if (first && byte == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
                state_ = State::linux_function_key;
                return {std::nullopt, true};
            }
            if (first && byte == MOUSE_REPORT) {
                state_ = State::mouse;
                mouse_bytes_left_ = MOUSE_REPORT_BYTES;
                return {std::nullopt, true};
            }
            if (is_parameter_or_intermediate(byte)) {
                if (byte >= '0' && byte <= '9' && !first_parameter_done_) {
                    if (first_parameter_ < 1000) first_parameter_ = first_parameter_ * 10 + (byte - '0');
                } else {
                    first_parameter_done_ = true;
                }
                return {std::nullopt, true};
            }
            if (!is_final(byte)) return extended_key(scan::unknown, false);  // broken off
            if (byte == '~' && first_parameter_ == PASTE_BEGIN && !alt_) {
                in_paste_ = true;
                paste_end_matched_ = 0;
                return complete({true, scan::unknown, {}, 0, Paste::begins}, true);
            }
            return extended_key(byte == '~' ? scan_of_number(first_parameter_) : scan_of_letter(byte), true);
        }

        case State::linux_function_key: {
            const bool function_key = byte >= 'A' && byte <= 'E';
            return extended_key(function_key ? static_cast<std::uint8_t>(scan::f1 + (byte - 'A'))
                                             : scan::unknown,
                                true);
        }

        case State::mouse:
            if (--mouse_bytes_left_ > 0) return {std::nullopt, true};
            return extended_key(scan::unknown, true);

        case State::ss3:
            if (byte < 0x20 || byte > 0x7E) return extended_key(scan::unknown, false);
            return extended_key(scan_of_letter(byte), true);

        case State::character:
            if (!continues_character(character_[0], character_length_, byte)) return finish_with(false);
            character_[character_length_++] = byte;
            if (--character_needed_ > 0) return {std::nullopt, true};
            return finish_with(true);
    }
    return {std::nullopt, true};
}

std::optional<Key> KeyDecoder::finish() {
    switch (state_) {
        case State::ground:
            if (!in_paste_) return std::nullopt;
            return end_paste().key;  // a paste whose end never came
        case State::escape:
            // A lone Esc; ESC ESC is Alt-Esc.
            return alt_ ? extended_key(scan::unknown, true).key
                        : complete(character_key(ESCAPE, Paste::none), true).key;
        case State::character: return finish_with(true).key;
        default: return extended_key(scan::unknown, true).key;
    }
}

// The character read so far is the key, whole or broken off.
KeyDecoder::Step KeyDecoder::finish_with(bool byte_used) {
    if (alt_) return extended_key(scan::unknown, byte_used);
    return complete({false, scan::unknown, character_, character_length_,
                     in_paste_ ? Paste::text : Paste::none},
                    byte_used);
}

}  // namespace almanac
