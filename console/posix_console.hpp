// The console on a POSIX system: the one place that touches the terminal, the
// standard streams and signals.
//
// Terminal mode, when standard input and output are both terminals: the
// terminal runs without canonical input and without echo for the whole run,
// so keys typed during the walk wait unechoed; line entry is the console's
// own, with echo and erase; escape sequences become extended keys. Stream
// mode, otherwise: lines and keys are read from standard input as they come,
// nothing is echoed, and the end of input ends the dialogue.
//
// The terminal, the signal handlers and the buffers belong to the process,
// so there is one console: open() makes it the first time and returns it
// ever after. Its buffers live in static storage, not on the stack.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.hpp"
#include "console/keys.hpp"

namespace almanac {

class PosixConsole final : public Console {
public:
    static PosixConsole& open();
    ~PosixConsole() override;

    // Writes what is left to write; a failure ends the program (error 101),
    // as a pending break does (255).
    void finish();

    std::optional<char> read_entry_char() override;
    void discard_entry_line() override;
    std::optional<std::uint8_t> read_key() override;
    void report_runtime_error(int number, RuntimeErrorSite site) override;

private:
    PosixConsole();

    void put(std::string_view text) override;
    void after_write() override;

    // Output.
    void flush();
    [[noreturn]] void output_failed(int error);
    void remember_screen_line(std::string_view text);

    // Input.
    int wait_for(int descriptor, short events, int timeout_ms);
    bool read_more(int timeout_ms);
    [[noreturn]] void input_failed(int line);
    std::optional<std::uint8_t> next_byte();
    std::optional<Key> next_key();
    bool edit_line();
    void erase_entry_to(std::size_t characters);

    // Signals and terminal modes.
    void service_signals();
    [[noreturn]] void handle_break();
    void suspend();
    void resume();
    void take_up_settings();
    void show_again();

    bool terminal_ = false;
    bool terminal_shows_break_ = false;  // stream mode: the terminal echoes "^C" itself
    bool ending_ = false;                // the break is being acted on
    bool end_of_input_ = false;
    bool awaiting_input_ = false;        // the dialogue waits for a key or an entry
    bool editing_ = false;               // ... an entry, being typed
    bool line_pending_ = false;          // an entered line is being handed out
    std::optional<std::uint8_t> pending_scan_;  // owed after the 0 of an extended key
    KeyDecoder decoder_;
};

}  // namespace almanac
