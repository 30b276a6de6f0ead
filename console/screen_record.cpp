#include "console/screen_record.hpp"

#include <algorithm>
#include <cstring>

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
            lines_[current_].cursor = lines_[current_].end = 0;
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
    if (cell.length == 0 || cell.length + bytes.size() > CELL_BYTES) return;
    std::memcpy(cell.bytes.data() + cell.length, bytes.data(), bytes.size());
    cell.length = static_cast<std::uint8_t>(cell.length + bytes.size());
}

void ScreenRecord::put(Line& line, std::string_view bytes, int width) {
    if (line.cursor + width > WIDTH) return;
    for (int c = line.cursor; c < line.cursor + width; ++c) blank(line, c);
    Cell& cell = line.cells[static_cast<std::size_t>(line.cursor)];
    std::memcpy(cell.bytes.data(), bytes.data(), bytes.size());
    cell.length = static_cast<std::uint8_t>(bytes.size());
    cell.width = static_cast<std::uint8_t>(width);
    if (width == 2) line.cells[static_cast<std::size_t>(line.cursor) + 1] = {{}, 0, 0};
    line.cursor += width;
    line.end = std::max(line.end, line.cursor);
}

// A character written over either half of a wide one takes the whole of it
// away, as on a terminal.
void ScreenRecord::blank(Line& line, int column) {
    auto& cells = line.cells;
    const auto at = static_cast<std::size_t>(column);
    if (column >= line.end) {
        cells[at] = {{' '}, 1, 1};
        return;
    }
    if (cells[at].width == 0 && at > 0) cells[at - 1] = {{' '}, 1, 1};
    if (cells[at].width == 2 && at + 1 < cells.size()) cells[at + 1] = {{' '}, 1, 1};
    cells[at] = {{' '}, 1, 1};
}

void ScreenRecord::new_line() {
    current_ = 1 - current_;
    lines_[current_].cursor = 0;
    lines_[current_].end = 0;
}

std::size_t ScreenRecord::draw(const Line& line, std::span<char> out) {
    std::size_t length = 0;
    for (int c = 0; c < line.cursor; ++c) {
        const Cell& cell = line.cells[static_cast<std::size_t>(c)];
        std::memcpy(out.data() + length, cell.bytes.data(), cell.length);
        length += cell.length;
    }
    return length;
}

}  // namespace almanac
