#include "console/redraw.hpp"

#include <algorithm>
#include <cstring>
#include <span>

namespace almanac {
namespace {

// The most blanks that empty a line on a terminal without erase-in-line; a
// wider one's columns beyond them hold nothing of the program's.
constexpr int MOST_BLANKS = 1024;
constexpr std::string_view ERASE_IN_LINE = "\x1b[K";  // from the cursor to the line's end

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

// Each line is written from its first column, first emptied. Nothing is
// written for an empty line the dialogue does not wait on: the shell
// leaves the cursor on an empty line.
bool Redraw::prepare(bool whole, const LineEntry& entry, bool output_empty, LineEmptying emptying) {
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
    if (entry.ending() && output_empty) return false;
    const std::string_view prompt{prompt_.data(), prompt_length_};
    if (whole && prompt_ends_line_) {
        empty_line(emptying);
        add(prompt);
        add("\n");
    }
    empty_line(emptying);
    if (!prompt_ends_line_) add(prompt);
    if (entry.shown()) add(entry.text());
    return entry.shown() && !entry.ending();
}

}  // namespace almanac
