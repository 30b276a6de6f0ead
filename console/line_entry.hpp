// The dialogue's reads on a console that echoes line entry itself: a line is
// typed with echo and erase (LineEditor) and, once Enter ends it, handed on a
// character at a time, its line end last; a key read hands on an extended
// key as 0 and then, at the next read, its scan code.
//
// The console gives the keys (next_key: the next key typed, nothing at the
// end of input); the echo goes through the console's own writes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.hpp"
#include "console/character_width.hpp"
#include "console/keys.hpp"
#include "console/line_editor.hpp"

namespace almanac {

class LineEntry {
public:
    // The next character of the entry; a new line is edited when the last
    // one is used up. `columns` is the console's width: the line never
    // reaches the last column of the screen or of a narrower console, so
    // erasing never has to cross a line.
    template <class NextKey>
    std::optional<char> next_char(Console& console, EditingCharacters editing, int columns,
                                  NextKey next_key) {
        if (!line_pending_ && !edit_line(console, editing, columns, next_key)) return std::nullopt;
        const std::string_view entry = editor_.text();
        if (position_ < entry.size()) return entry[position_++];
        line_pending_ = false;
        return '\n';
    }

    // Drops what is left of the entered line, its line end included.
    void discard_line() { line_pending_ = false; }

    // Whether a line is being edited, or ended by Enter with its line break
    // still being written, and what it holds.
    bool shown() const { return on_screen_; }
    // Whether Enter has ended it and its line break is being written.
    bool ending() const { return ending_; }
    std::string_view text() const { return editor_.text(); }
    // The console's editing characters or width changed: the line being
    // edited, if any, takes the new ones and keeps all that was typed.
    void adapt(EditingCharacters editing, int columns) {
        if (on_screen_) editor_.adapt(editing, width(columns));
    }

    // The scan code owed after the 0 of an extended key, taken.
    std::optional<std::uint8_t> take_scan_code() {
        const std::optional<std::uint8_t> scan_code = pending_scan_;
        pending_scan_.reset();
        return scan_code;
    }
    // The code a key read returns for the key; an extended key's scan code
    // is owed to the next read.
    std::optional<std::uint8_t> key_code(const std::optional<Key>& key) {
        if (!key) return std::nullopt;
        if (key->extended) pending_scan_ = key->scan;
        return key->code();
    }

private:
    // Backspace, blank, backspace: one erased column, for a whole entry.
    static constexpr auto ERASURES = [] {
        std::array<char, LineEditor::MAX_WIDTH * 3> text{};
        for (std::size_t i = 0; i < text.size(); i += 3) {
            text[i] = '\b';
            text[i + 1] = ' ';
            text[i + 2] = '\b';
        }
        return text;
    }();

    // The columns the line may take: from where it begins to all but the
    // last column of the screen or of a narrower console.
    std::size_t width(int columns) const {
        return static_cast<std::size_t>(
            std::max(std::min(Console::SCREEN_WIDTH, columns) - 1 - column_, 1));
    }

    template <class NextKey>
    bool edit_line(Console& console, EditingCharacters editing, int columns, NextKey& next_key) {
        column_ = console.column();
        editor_.begin(editing, width(columns));
        on_screen_ = true;
        while (true) {
            const std::optional<Key> key = next_key();
            if (!key) {
                on_screen_ = false;
                return false;
            }
            const LineEditor::Edit edit = editor_.take(*key, character_width(key->text()));
            if (edit.erased > 0) console.write({ERASURES.data(), edit.erased * 3});
            if (!edit.typed.empty()) console.write_character(edit.typed, edit.typed_width);
            if (edit.ended) {
                ending_ = true;
                console.write_line_break();
                ending_ = false;
                on_screen_ = false;
                position_ = 0;
                line_pending_ = true;
                return true;
            }
        }
    }

    LineEditor editor_;
    bool on_screen_ = false;  // a line is being edited, or its line break written
    bool ending_ = false;     // Enter ended it and its line break is being written
    int column_ = 0;      // where it begins
    bool line_pending_ = false;  // an entered line is being handed out
    std::size_t position_ = 0;
    std::optional<std::uint8_t> pending_scan_;
};

}  // namespace almanac
