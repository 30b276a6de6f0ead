#include "console/redraw.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>

#include "console/character_width.hpp"
#include "console/keys.hpp"

namespace almanac {
namespace {

// The most blanks that empty a line on a terminal without erase-in-line; a
// wider one's columns beyond them hold nothing of the program's.
constexpr int MOST_BLANKS = 1024;
constexpr std::string_view ERASE_IN_LINE = "\x1b[K";  // from the cursor to the line's end
constexpr std::string_view ERASE_BELOW = "\x1b[J";    // from the cursor to the screen's end

// The bytes of the UTF-8 character that text begins with, as the key
// decoder and the record of the screen take them: one for a byte that
// begins none.
std::size_t character_length(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const std::size_t most = 1 + continuations_after(lead);
    std::size_t length = 1;
    while (length < most && length < text.size() &&
           continues_character(lead, length, static_cast<std::uint8_t>(text[length]))) {
        ++length;
    }
    return length;
}

// The cursor's row and column once text is written on from them on a
// terminal `columns` wide that wraps at its margin: a character that does
// not fit on the row begins the next, and one that fills the row leaves the
// cursor waiting at its margin.
template <class Place>
Place written_on(Place place, std::string_view text, int columns) {
    while (!text.empty()) {
        const std::size_t length = character_length(text);
        const int width = character_width(text.substr(0, length));
        text.remove_prefix(length);
        if (width == 0) continue;
        if (place.column + width > columns) {
            ++place.row;
            place.column = 0;
        }
        place.column += width;
    }
    return place;
}

}  // namespace

// Under the line it wrote last, if it has written since it last waited (a
// blank line passed over waits under the prompt still).
bool Redraw::begin_wait() {
    waiting_ = true;
    if (written_since_wait_) {
        written_since_wait_ = false;
        prompt_ends_line_ = screen_.current_is_empty();
        prompt_length_ = prompt_ends_line_ ? screen_.draw_previous(prompt_) : screen_.draw_current(prompt_);
    }
    return owed_at_wait_;
}

Redraw::LinePlace Redraw::entry_line_end(const LineEntry& entry, LineEmptying emptying) const {
    LinePlace place{0, 0};
    if (!emptying.erase_in_line || !entry.shown()) return place;
    if (!prompt_ends_line_) place = written_on(place, {prompt_.data(), prompt_length_}, emptying.columns);
    return written_on(place, entry.text(), emptying.columns);
}

bool Redraw::entry_reaches_margin(const LineEntry& entry, LineEmptying emptying) const {
    return emptying.erase_in_line && entry.shown() && !entry.ending() &&
           (entry_end_.row > 0 || entry_end_.column >= emptying.columns);
}

void Redraw::add(std::string_view text) {
    std::memcpy(text_.data() + length_, text.data(), text.size());
    length_ += text.size();
}

// From the line's first column.
void Redraw::empty_line(LineEmptying emptying) {
    add("\r");
    if (emptying.erase_in_line) {
        add(ERASE_IN_LINE);
        return;
    }
    const int blanks = std::min(emptying.columns - 1, MOST_BLANKS);
    for (int i = 0; i < blanks; ++i) add(" ");
    add("\r");
}

// The cursor goes up from the row it is on to the line's first.
void Redraw::empty_entry_rows() {
    add("\r\x1b[");
    const auto up = std::to_chars(text_.data() + length_, text_.data() + text_.size(), entry_end_.row);
    length_ = static_cast<std::size_t>(up.ptr - text_.data());
    add("A");
    add(ERASE_BELOW);
}

// Each line is written from its first column, first emptied. Nothing is
// written for an empty line the dialogue does not wait on: the shell
// leaves the cursor on an empty line. After a stop the cursor is on a line
// of the shell's; else on the entry's line, which is emptied from its
// first row where it is wrapped.
bool Redraw::prepare(bool whole, const LineEntry& entry, std::string_view output, LineEmptying emptying) {
    static_assert(2 * static_cast<std::size_t>(MOST_BLANKS + 2) + 2 * ScreenRecord::DRAWN_BYTES + 1 <=
                  sizeof text_);
    static_assert(LineEditor::MAX_WIDTH * 4 <= ScreenRecord::DRAWN_BYTES);
    length_ = 0;
    written_ = 0;
    // Between the dialogue's last write and its wait: what it waits under is
    // written again once the wait begins, unless it writes more first.
    owed_at_wait_ = !waiting_ && screen_.current_is_empty();
    if (owed_at_wait_) return false;
    if (!waiting_) {
        empty_line(emptying);
        length_ += screen_.draw_current(std::span<char>{text_}.subspan(length_));
        return false;
    }
    // The entry is written whole: the echo of its last edit, if the
    // terminal has yet to take it, goes with the rest. An entry Enter has
    // ended stands on the cursor's line until the terminal takes its line
    // break, which is left to follow; once it has, the line below is empty.
    if (entry.ending() && output.empty()) return false;
    const bool echo_dropped = entry.shown() && !entry.ending();
    if (echo_dropped) screen_.take(output);
    const std::string_view prompt{prompt_.data(), prompt_length_};
    if (whole && prompt_ends_line_) {
        empty_line(emptying);
        add(prompt);
        add("\n");
    }
    if (whole || entry_end_.row == 0) {
        empty_line(emptying);
    } else {
        empty_entry_rows();
    }
    if (!prompt_ends_line_) add(prompt);
    if (entry.shown()) add(entry.text());
    entry_end_ = entry_line_end(entry, emptying);
    return echo_dropped;
}

}  // namespace almanac
