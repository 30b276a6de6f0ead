// The console on a POSIX system: the one place that touches the terminal, the
// standard streams and signals.
//
// Terminal mode, when standard input and output are both terminals: the
// terminal runs without canonical input and without echo for the whole run,
// so keys typed during the walk wait unechoed; line entry is the console's
// own, with echo and erase; escape sequences become extended keys. Stream
// mode, otherwise: lines and keys are read from standard input as they come,
// nothing is echoed, and the end of input ends the dialogue.
#pragma once

#include <termios.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/console.hpp"
#include "console/keys.hpp"

namespace almanac {

class PosixConsole final : public Console {
public:
    PosixConsole();
    ~PosixConsole() override;

    // Flushes what is left to write; a failure ends the program (error 101).
    void finish();

    std::optional<char> read_entry_char() override;
    void discard_entry_line() override;
    std::optional<std::uint8_t> read_key() override;
    void report_runtime_error(int number, RuntimeErrorSite site) override;

    bool terminal_mode() const { return terminal_; }

private:
    void put(std::string_view text) override;
    void after_write() override;

    // Output.
    void flush();
    [[noreturn]] void output_failed(int error);

    // Input.
    bool read_more(int timeout_ms);
    [[noreturn]] void input_failed(int line);
    std::optional<std::uint8_t> next_byte();
    std::optional<DecodedKey> next_key();
    bool edit_line();

    // Signals and terminal modes.
    void service_signals();
    [[noreturn]] void handle_break();
    void suspend();

    bool terminal_ = false;
    bool terminal_shows_break_ = false;  // stream mode: the terminal echoes "^C" itself
    termios raw_{};
    std::uint8_t erase_char_ = 0;
    std::uint8_t kill_char_ = 0;

    std::array<std::uint8_t, 65536> input_{};
    std::size_t input_begin_ = 0;
    std::size_t input_end_ = 0;
    bool end_of_input_ = false;

    std::array<char, 8192> output_{};
    std::size_t output_length_ = 0;
    std::size_t output_flushed_ = 0;

    // Terminal mode: the line being handed out, and the scan code still owed
    // after the 0 of an extended key.
    std::array<char, SCREEN_WIDTH> line_{};
    std::size_t line_length_ = 0;
    std::size_t line_position_ = 0;
    bool line_pending_ = false;
    bool editing_ = false;
    std::optional<std::uint8_t> pending_scan_;
};

}  // namespace almanac
