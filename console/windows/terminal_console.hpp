// The console on a Windows console: standard input and output are both a
// console's.
//
// Keys come from ReadConsoleInputW, each key press as the key the line
// editor and the key read take (ConsoleKeys). Line entry is the console's own
// (LineEntry), with echo and erase by each character's width; everything is
// written as UTF-16 through WriteConsoleW, so any character typed shows as
// itself, and every write is shown at once. The console's width is read at
// the start and again after each change of its buffer's size.
//
// Ctrl-C and Ctrl-Break reach the control handler (processed input stays
// on), which records the break and wakes a wait for keys; the break is acted
// on at the next key read or output. Keys without a meaning on Windows (there
// is no job control) are keys as any other.
//
// The console's modes and code pages are kept as found and given back at
// every ending; the console's own modes are only the input's (no line input,
// no echo, size changes reported) and the output's (a line that fills the
// last column wraps only when more follows, as on a terminal).
//
// The console and its handler belong to the process, so there is one: open()
// makes it the first time and returns it ever after, in static storage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/line_editor.hpp"
#include "console/line_entry.hpp"
#include "console/windows/console_keys.hpp"
#include "console/windows/io.hpp"

namespace almanac {

class TerminalConsole final : public Console {
public:
    // Whether standard input and output are both a console's.
    static bool usable();
    static TerminalConsole& open();
    ~TerminalConsole() override;

    // Acts on a pending break before the end (255).
    void finish();

    std::optional<char> read_entry_char() override;
    void discard_entry_line() override;
    std::optional<std::uint8_t> read_key() override;
    void report_runtime_error(int number, RuntimeErrorSite site) override;

private:
    TerminalConsole();

    void make_room() override;
    void after_write() override;

    // Writes all the output, then acts on a break: the one place it is.
    void settle();
    void take_width();
    std::optional<Key> next_key();

    std::array<char, 4096> output_buffer_;
    HANDLE input_;
    HANDLE output_;
    int columns_ = SCREEN_WIDTH;
    std::optional<Key> repeated_;  // a key held down, owed repeat_ more times
    unsigned repeat_ = 0;
    windows::ConsoleKeys keys_;
    LineEntry entry_;
};

}  // namespace almanac
