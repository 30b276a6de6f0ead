// What the terminal shows of the line the cursor is on and of the line above
// it, kept from the bytes the terminal has taken, as the terminal shows them:
// a character at the cursor takes its width in columns (a combining one joins
// the character before it), a backspace steps back one column, a carriage
// return goes to the first column, a line feed (shown with a carriage return)
// begins a new line. Written again from its first column to the cursor, a
// line looks as it did.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace almanac {

class ScreenRecord {
public:
    static constexpr int WIDTH = 80;

    // The bytes the terminal has taken, in the order it took them.
    void take(std::string_view written);

    // Appends the bytes that write the line again from its first column up to
    // the cursor: the current line, or the one above it. Returns how many;
    // `out` has room for DRAWN_BYTES.
    std::size_t draw_current(std::span<char> out) const { return draw(lines_[current_], out); }
    std::size_t draw_previous(std::span<char> out) const { return draw(lines_[1 - current_], out); }
    bool current_is_empty() const { return lines_[current_].cursor == 0; }

    // The bytes one line holds: its characters, each with as many combining
    // ones as come, up to the whole line's room.
    static constexpr std::size_t LINE_BYTES = 1024;
    // The most bytes a line is drawn in: its own and a byte for each blank.
    static constexpr std::size_t DRAWN_BYTES = LINE_BYTES + WIDTH;

private:
    static constexpr std::uint16_t BLANK = 0xFFFF;  // a cell's begin: a blank, in no line's bytes
    struct Cell {
        std::uint16_t begin;   // of its bytes in the line's, or BLANK
        std::uint16_t length;  // 0: an empty column, or the right half of a wide character
        std::uint8_t width;
    };
    struct Line {
        std::array<char, LINE_BYTES> bytes;  // the cells' bytes, in the order written
        std::size_t used;
        std::array<Cell, WIDTH> cells;
        int cursor;
        int end;  // the columns written on, from the first
    };

    void take_byte(std::uint8_t byte);
    void place(std::string_view bytes);
    void put(Line& line, std::string_view bytes, int width);
    void join(Line& line, Cell& cell, std::string_view bytes);
    static bool make_room(Line& line, std::size_t size);
    static void append(Line& line, std::string_view bytes);
    static std::string_view bytes_of(const Line& line, const Cell& cell);
    void blank(Line& line, int column);
    static void empty(Line& line);
    void new_line();
    static std::size_t draw(const Line& line, std::span<char> out);

    std::array<Line, 2> lines_{};
    std::size_t current_ = 0;
    // A character of several bytes not yet whole.
    std::array<char, 4> pending_{};
    std::uint8_t pending_length_ = 0;
    std::uint8_t pending_needed_ = 0;
};

}  // namespace almanac
