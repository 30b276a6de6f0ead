// Line entry as the console edits it: keys in, the entry and what the screen
// must show of each edit out. No input or output of its own.
//
// Each character takes the columns its width gives (the console's,
// character_width): a wide one two, a combining one none, as it joins the
// character before it and is taken back with it; the entry never grows past
// the width it is given. The erase character (and Backspace and Delete)
// takes back one character, the word-erase character the word before the
// cursor with the blanks after it, the kill character the whole entry.
// Other control characters, extended keys and the control characters of a
// paste are ignored; Enter (carriage return or line feed) ends the line. A
// byte that is no character (a broken or overlong UTF-8 form), or a form cut
// off before its last byte, is taken as the stand-in "?", one column, so that
// the entry is what the screen shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/keys.hpp"

namespace almanac {

// The terminal's editing characters; 0 where one is not set.
struct EditingCharacters {
    std::uint8_t erase;
    std::uint8_t word_erase;
    std::uint8_t kill;
};

class LineEditor {
public:
    static constexpr std::size_t MAX_WIDTH = 80;

    // What one key did: the columns of the characters taken back from the
    // end, then a character added and its columns, then the line ended.
    struct Edit {
        std::size_t erased;
        std::string_view typed;
        int typed_width;
        bool ended;
    };

    // Starts an empty entry of at most width columns.
    void begin(EditingCharacters characters, std::size_t width);
    // Takes the editing characters and the width as they are now, for the
    // rest of the entry; what was typed stays whole, however narrow the
    // width has become.
    void adapt(EditingCharacters characters, std::size_t width);
    // Takes a key; a character's columns are `width`.
    Edit take(const Key& key, int width);

    std::string_view text() const { return {bytes_.data(), bytes_used_}; }

private:
    std::size_t erase_to(std::size_t keep);
    std::size_t word_start() const;

    EditingCharacters editing_{};
    std::size_t width_ = 0;
    std::array<char, MAX_WIDTH * 4> bytes_{};
    // Bytes of each character, its combining ones included: up to the whole entry.
    std::array<std::uint16_t, MAX_WIDTH> lengths_{};
    std::array<std::uint8_t, MAX_WIDTH> widths_{};
    std::size_t bytes_used_ = 0;
    std::size_t characters_ = 0;
    std::size_t columns_ = 0;
};

}  // namespace almanac
