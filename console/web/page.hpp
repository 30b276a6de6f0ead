// The program's side of the page: its terminal, reached through the object
// the page's script gives the program (Module.almanacTerminal), and the
// standard streams of Node.js, where the program runs without a page.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace almanac::web {

// Whether the page has given the program a terminal.
bool page_has_terminal();
// The flag the page raises when Ctrl-C is typed.
void attach_break_flag(volatile std::sig_atomic_t* flag);

// Hands text to the terminal; true when the terminal has so much still to
// show that the program should wait.
bool write_to_terminal(std::string_view text);
// Gives the page back until the terminal has shown most of what it was handed.
void wait_until_shown();

// The next byte the terminal has sent, if one waits.
std::optional<std::uint8_t> take_key_byte();
// Gives the page back until a key comes, the break, or timeout_ms (-1: none).
void wait_for_key(int timeout_ms);
// Drops the bytes the terminal has sent and the program has not taken.
void discard_keys();

// Node.js's standard streams: what was read (0 at the end of input, -1 on
// failure), and how a write to standard output ended.
enum class WriteOutcome { written, closed_pipe, failed };
long read_standard_input(std::span<std::uint8_t> room);
WriteOutcome write_standard_output(std::string_view text);

}  // namespace almanac::web
