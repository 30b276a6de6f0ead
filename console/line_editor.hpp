// Line entry as the console edits it: keys in, the entry and what the screen
// must show of each edit out. No input or output of its own.
//
// Each character takes one column, whatever its bytes; the entry never grows
// past the width it is given. The erase character (and Backspace and Delete)
// takes back one character, the word-erase character the word before the
// cursor with the blanks after it, the kill character the whole entry.
// Other control characters, extended keys and the control characters of a
// paste are ignored; Enter (carriage return or line feed) ends the line.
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

    // What one key did: characters taken back from the end, then a character
    // added, then the line ended.
    struct Edit {
        std::size_t erased;
        std::string_view typed;
        bool ended;
    };

    // Starts an empty entry of at most width characters.
    void begin(EditingCharacters characters, std::size_t width);
    Edit take(const Key& key);

    std::string_view text() const { return {bytes_.data(), bytes_used_}; }

private:
    // Takes characters back from the end down to keep; returns how many.
    std::size_t erase_to(std::size_t keep);
    std::size_t word_start() const;

    EditingCharacters editing_{};
    std::size_t width_ = 0;
    std::array<char, MAX_WIDTH * 4> bytes_{};  // four bytes at most a character
    std::array<std::uint8_t, MAX_WIDTH> lengths_{};
    std::size_t bytes_used_ = 0;
    std::size_t characters_ = 0;
};

}  // namespace almanac
