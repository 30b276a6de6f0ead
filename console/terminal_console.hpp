// The console on a terminal: standard input and output are both the
// platform's terminal (on Windows, a console's; in a page, the page's own).
// Line entry is the console's own (LineEntry), with echo and erase; keys
// are read without echo; every write is shown at once, but in a page,
// where output is handed to the terminal before each wait for a key and
// whenever its buffer is full.
//
// What a terminal is and does differs by platform: each platform's state
// and calls are in its own folder's terminal_console.cpp, with what that
// platform's terminal does. The terminal belongs to the process, so there is
// one console: open() makes it the first time and returns it ever after, in
// static storage, buffers and all.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <span>

#include "console/console.hpp"

namespace almanac {

class TerminalConsole final : public Console {
public:
    // Whether standard input and output are both the platform's terminal
    // (in a page: whether the page has given the program its terminal).
    static bool usable();
    static TerminalConsole& open();
    ~TerminalConsole() override;

    // Writes what is left and acts on what is pending before the end; a
    // break ends the program (255).
    void finish() { show_output(); }

    std::optional<char> read_entry_char() override;
    void discard_entry_line() override;
    std::optional<std::uint8_t> read_key() override;
    void report_runtime_error(int number, RuntimeErrorSite site) override;

private:
    // The platform's state and calls; it holds the console, made with the
    // platform's output buffer and attention flag (Console).
    struct Platform;
    TerminalConsole(Platform& platform, std::span<char> output, bool after_every_write,
                    const volatile std::sig_atomic_t& attention);

    void make_room() override { show_output(); }
    void after_write() override;
    // Writes all the output and acts on what came meanwhile (a break, and
    // wherever the platform has them, a stop or a resize).
    void show_output();

    Platform& platform_;
};

}  // namespace almanac
