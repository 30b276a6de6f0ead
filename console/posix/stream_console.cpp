// The stream console on POSIX: the break (SIGINT) is the one signal it
// acts on, after every write and around every read.
#include "console/stream_console.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "console/ending.hpp"
#include "console/posix/io.hpp"

namespace almanac {

struct StreamConsole::Platform {
    Platform();
    // The one place signals are acted on: the break is the only one here.
    void act_on_signals();

    // Left to the zero of static storage: no page of it is touched before
    // it is used.
    std::array<char, 65536> output_buffer;
    bool terminal_shows_break = false;  // the output is a terminal that echoes "^C" itself
    StreamConsole console{*this, output_buffer, false, posix::attention};
};

StreamConsole& StreamConsole::open() {
    static Platform platform;
    return platform.console;
}

StreamConsole::Platform::Platform() {
    posix::catch_break();
    // Output to a terminal that echoes control characters itself: it has
    // shown the "^C" already when the interrupt key was typed there.
    termios output_settings{};
    terminal_shows_break = ::tcgetattr(STDOUT_FILENO, &output_settings) == 0 &&
                           (output_settings.c_lflag & ECHO) != 0 && (output_settings.c_lflag & ECHOCTL) != 0;
}

void StreamConsole::finish() {
    flush();
    platform_.act_on_signals();
}

void StreamConsole::after_write() { platform_.act_on_signals(); }

// A break is acted on after every write, even one that took only part of
// the output.
void StreamConsole::flush() {
    while (!output().empty()) {
        const posix::WriteOutcome outcome = posix::write_out(STDOUT_FILENO, output());
        drop_output(outcome.written);
        if (outcome.error != 0) posix::end_by_failed_output(outcome.error, static_cast<std::uint16_t>(__LINE__));
        platform_.act_on_signals();
    }
}

// Discards unread input and unwritten output, writes "^C" and a line break
// at once, and ends the program. The terminal has shown the "^C" only for
// its own interrupt character, not for a SIGINT sent with kill.
void StreamConsole::Platform::act_on_signals() {
    const posix::PendingSignals pending = posix::take_pending_signals();
    if (!pending.break_key) return;
    console.discard_input();
    console.drop_output(console.output().size());
    posix::end_by_break(terminal_shows_break && pending.break_typed ? "\n" : "^C\n");
}

// Waits for more input and reads what is there; nothing at the end of input.
// Output waits in its buffer until the program must wait for input.
std::size_t StreamConsole::read_input(std::span<std::uint8_t> room) {
    while (true) {
        platform_.act_on_signals();
        int ready = posix::wait_for(STDIN_FILENO, POLLIN, 0);
        if (ready == 0) {
            flush();
            ready = posix::wait_for(STDIN_FILENO, POLLIN, -1);
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const ssize_t got = ::read(STDIN_FILENO, room.data(), room.size());
        const int error = errno;
        platform_.act_on_signals();
        if (got >= 0) return static_cast<std::size_t>(got);
        if (error != EINTR && error != EAGAIN) break;
    }
    end_by_failed_input(*this, static_cast<std::uint16_t>(__LINE__));
}

}  // namespace almanac
