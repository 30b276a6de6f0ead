// What a terminal console writes again when the screen may no longer show
// what the dialogue left there: after a stop (the shell has written its own
// lines meanwhile, and may have cleared the screen) or a resize. As a line
// editor's refresh, it is drawn from what the dialogue waits under (its
// prompt or question) and the entry as the line editor holds it; while the
// dialogue waits for nothing, from the line the cursor is on.
//
// It keeps what the terminal has taken of the output (ScreenRecord), and
// from it the line the dialogue wrote last before it waited; and where the
// entry's line, wrapped at the terminal's margin, leaves the cursor.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/line_editor.hpp"
#include "console/line_entry.hpp"
#include "console/screen_record.hpp"

namespace almanac {

// How the terminal empties a line: by erase-in-line where it has it, else
// by blanks across its width but the last column.
struct LineEmptying {
    int columns;
    bool erase_in_line;
};

class Redraw {
public:
    // The terminal has taken these bytes of the output.
    void taken(std::string_view bytes) { screen_.take(bytes); }
    // The console has written: while the dialogue waits for nothing, what
    // it wrote is its own, and the next wait is under it.
    void after_write() {
        if (waiting_) return;
        written_since_wait_ = true;
        owed_at_wait_ = false;
    }
    // The dialogue begins to wait for input; true if a redraw is owed now.
    bool begin_wait();
    // The wait is over, and with it the entry: none is shown.
    void end_wait() {
        waiting_ = false;
        entry_end_ = {0, 0};
    }

    // The terminal has reflowed its lines to its new width: the entry's
    // line is taken to wrap there, and its redraw starts from its first row.
    void reflowed(const LineEntry& entry, LineEmptying emptying) {
        entry_end_ = entry_line_end(entry, emptying);
    }
    // Whether the entry's line, as shown, reaches the terminal's margin, so
    // that erasing on it may have to cross a row (a backspace does not): an
    // edit's echo is then the entry written again whole. Never where the
    // terminal has no escape sequences.
    bool entry_reaches_margin(const LineEntry& entry, LineEmptying emptying) const;

    // Makes the text that writes again what the dialogue waits under and
    // the entry (`whole`), or only the cursor's line (after a resize or an
    // edit, which the dialogue's own lines wait out where they stand); a
    // wrapped entry's line from its first row, by escape sequences. True if
    // `output`, not yet written, is the echo of the entry's last edit,
    // which the text writes again whole: the caller drops it, and the
    // record takes it as shown.
    bool prepare(bool whole, const LineEntry& entry, std::string_view output, LineEmptying emptying);
    // What is left to write of it, ahead of the rest of the output.
    std::string_view pending() const { return {text_.data() + written_, length_ - written_}; }
    void wrote(std::size_t count) { written_ += count; }

private:
    // A place on a line that wraps at the terminal's margin.
    struct LinePlace {
        int row;     // from the line's first
        int column;  // the terminal's width where the cursor waits at the margin
    };
    // Where the entry's line, written whole from its first column, leaves
    // the cursor at the terminal's width: the first row's start where the
    // terminal has no escape sequences or no entry is shown.
    LinePlace entry_line_end(const LineEntry& entry, LineEmptying emptying) const;
    void add(std::string_view text);
    void empty_line(LineEmptying emptying);
    // From the first row of the entry's line to the screen's end.
    void empty_entry_rows();

    ScreenRecord screen_;  // what the terminal shows
    std::array<char, 8192> text_;
    std::size_t length_ = 0;
    std::size_t written_ = 0;
    bool owed_at_wait_ = false;  // prepared before the dialogue waited, to be made when it does

    bool waiting_ = false;  // the dialogue waits for a key or an entry
    bool written_since_wait_ = true;
    // The line the dialogue wrote last before it waited (its prompt or
    // question), ended by a line break or with the entry after it.
    std::array<char, ScreenRecord::DRAWN_BYTES> prompt_;
    std::size_t prompt_length_ = 0;
    bool prompt_ends_line_ = true;
    // Where the cursor stands on the entry's line as the terminal shows it.
    LinePlace entry_end_{0, 0};
};

}  // namespace almanac
