// The console on the page's terminal (xterm.js): the program runs as
// WebAssembly in the page, and the terminal hands it the bytes a terminal
// sends for each key, which go through the same key decoder and line entry
// as on a POSIX terminal; its writes go to the terminal, which turns each
// line feed into a carriage return and a line feed.
//
// A wait for a key gives the page back (Asyncify): the program sleeps on a
// promise that the next key, or the break, keeps, and uses no time meanwhile.
// Output is handed to the terminal as it comes, and waits while the terminal
// has more to show than it has shown, as a write to a busy terminal waits:
// so a break during a long listing is acted on within a few lines of what
// the terminal shows. The page turns Ctrl-C into the break, as a terminal's
// interrupt character is; there is no job control, hangup or terminal mode.
//
// The page has one terminal, so there is one console: open() makes it the
// first time and returns it ever after.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/line_entry.hpp"

namespace almanac {

class TerminalConsole final : public Console {
public:
    // Whether the program runs in a page with its terminal.
    static bool usable();
    static TerminalConsole& open();

    // Acts on what is pending before the end; a break ends the program (255).
    void finish();

    std::optional<char> read_entry_char() override;
    void discard_entry_line() override;
    std::optional<std::uint8_t> read_key() override;
    void report_runtime_error(int number, RuntimeErrorSite site) override;

private:
    TerminalConsole();

    void make_room() override;
    void after_write() override;

    // Hands the output to the terminal, waits while it is behind, and acts
    // on a break.
    void settle();
    [[noreturn]] void act_on_break();

    // The next byte the terminal sent, waiting up to timeout_ms (-1: for
    // ever); nothing on time-out.
    std::optional<std::uint8_t> read_byte(int timeout_ms);
    std::optional<Key> next_key();

    std::array<char, MIN_OUTPUT> output_buffer_{};
    std::optional<std::uint8_t> unfed_;  // read, not yet taken by the decoder
    KeyDecoder decoder_;
    LineEntry entry_;
};

}  // namespace almanac
