#include "console/screen_record.hpp"

#include <algorithm>
#include <cstring>

#include "console/character_width.hpp"
#include "console/keys.hpp"

namespace almanac {

// Only the last two lines of what was written can still be shown: the bytes
// before the line feed ahead of them are skipped.
void ScreenRecord::take(std::string_view written) {
    const std::size_t last = written.rfind('\n');
    if (last != std::string_view::npos && last > 0) {
        const std::size_t before = written.rfind('\n', last - 1);
        if (before != std::string_view::npos) {
            pending_length_ = pending_needed_ = 0;
            written.remove_prefix(before + 1);
            empty(lines_[current_]);
        }
    }
    for (const char c : written) take_byte(static_cast<std::uint8_t>(c));
}

void ScreenRecord::take_byte(std::uint8_t byte) {
    if (pending_needed_ > 0) {
        if (continues_character(static_cast<std::uint8_t>(pending_[0]), pending_length_, byte)) {
            pending_[pending_length_++] = static_cast<char>(byte);
            if (--pending_needed_ == 0) place({pending_.data(), pending_length_});
            return;
        }
        pending_needed_ = 0;
        place({pending_.data(), pending_length_});  // broken off: a character of its own
    }
    Line& line = lines_[current_];
    switch (byte) {
        case '\n': new_line(); return;
        case '\r': line.cursor = 0; return;
        case '\b': line.cursor = std::max(line.cursor - 1, 0); return;
        default: break;
    }
    if (byte < ' ' || byte == 0x7F) return;
    if (continuations_after(byte) > 0) {
        pending_[0] = static_cast<char>(byte);
        pending_length_ = 1;
        pending_needed_ = continuations_after(byte);
        return;
    }
    const char c = static_cast<char>(byte);
    place({&c, 1});
}

void ScreenRecord::place(std::string_view bytes) {
    pending_length_ = 0;
    Line& line = lines_[current_];
    const int width = character_width(bytes);
    if (width > 0) {
        put(line, bytes, width);
        return;
    }
    // A combining character joins the one before the cursor.
    int column = line.cursor - 1;
    while (column > 0 && line.cells[static_cast<std::size_t>(column)].width == 0) --column;
    if (column < 0) return;
    Cell& cell = line.cells[static_cast<std::size_t>(column)];
    if (cell.length > 0) join(line, cell, bytes);
}

void ScreenRecord::put(Line& line, std::string_view bytes, int width) {
    if (line.cursor + width > WIDTH || !make_room(line, bytes.size())) return;
    for (int c = line.cursor; c < line.cursor + width; ++c) blank(line, c);
    Cell& cell = line.cells[static_cast<std::size_t>(line.cursor)];
    cell = {static_cast<std::uint16_t>(line.used), static_cast<std::uint16_t>(bytes.size()),
            static_cast<std::uint8_t>(width)};
    append(line, bytes);
    if (width == 2) line.cells[static_cast<std::size_t>(line.cursor) + 1] = {0, 0, 0};
    line.cursor += width;
    line.end = std::max(line.end, line.cursor);
}

// The cell's bytes, then the combining character's, at the end of the
// line's bytes; the cell's are moved there first unless they stand there.
void ScreenRecord::join(Line& line, Cell& cell, std::string_view bytes) {
    if (!make_room(line, cell.length + bytes.size())) return;
    if (cell.begin == BLANK || cell.begin + cell.length != line.used) {
        const std::string_view before = bytes_of(line, cell);
        std::memmove(line.bytes.data() + line.used, before.data(), before.size());
        cell.begin = static_cast<std::uint16_t>(line.used);
        line.used += before.size();
    }
    append(line, bytes);
    cell.length = static_cast<std::uint16_t>(cell.length + bytes.size());
}

// Room for size more bytes: when the line's bytes run out, those of the
// cells it shows are packed to its start, the rest (overwritten ones)
// dropped.
bool ScreenRecord::make_room(Line& line, std::size_t size) {
    if (line.used + size <= LINE_BYTES) return true;
    std::array<char, LINE_BYTES> packed;
    std::size_t used = 0;
    for (int c = 0; c < line.end; ++c) {
        Cell& cell = line.cells[static_cast<std::size_t>(c)];
        if (cell.begin == BLANK || cell.length == 0) continue;
        std::memcpy(packed.data() + used, line.bytes.data() + cell.begin, cell.length);
        cell.begin = static_cast<std::uint16_t>(used);
        used += cell.length;
    }
    line.bytes = packed;
    line.used = used;
    return line.used + size <= LINE_BYTES;
}

void ScreenRecord::append(Line& line, std::string_view bytes) {
    std::memcpy(line.bytes.data() + line.used, bytes.data(), bytes.size());
    line.used += bytes.size();
}

std::string_view ScreenRecord::bytes_of(const Line& line, const Cell& cell) {
    if (cell.begin == BLANK) return " ";
    return {line.bytes.data() + cell.begin, cell.length};
}

// A character written over either half of a wide one takes the whole of it
// away, as on a terminal.
void ScreenRecord::blank(Line& line, int column) {
    auto& cells = line.cells;
    const auto at = static_cast<std::size_t>(column);
    constexpr Cell blank_cell{BLANK, 1, 1};
    if (column >= line.end) {
        cells[at] = blank_cell;
        return;
    }
    if (cells[at].width == 0 && at > 0) cells[at - 1] = blank_cell;
    if (cells[at].width == 2 && at + 1 < cells.size()) cells[at + 1] = blank_cell;
    cells[at] = blank_cell;
}

void ScreenRecord::empty(Line& line) {
    line.cursor = 0;
    line.end = 0;
    line.used = 0;
}

void ScreenRecord::new_line() {
    current_ = 1 - current_;
    empty(lines_[current_]);
}

// Every cell's bytes are in the line's, which out has room for; a blank
// takes one byte of them or of its own.
std::size_t ScreenRecord::draw(const Line& line, std::span<char> out) {
    std::size_t length = 0;
    for (int c = 0; c < line.cursor; ++c) {
        const std::string_view bytes = bytes_of(line, line.cells[static_cast<std::size_t>(c)]);
        std::memcpy(out.data() + length, bytes.data(), bytes.size());
        length += bytes.size();
    }
    return length;
}

}  // namespace almanac
