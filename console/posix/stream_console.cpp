#include "console/posix/stream_console.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "console/posix/io.hpp"

namespace almanac {

StreamConsole& StreamConsole::open() {
    static StreamConsole console;
    return console;
}

StreamConsole::StreamConsole() : Console(output_buffer_, false, posix::attention) {
    posix::catch_break();
    // Output to a terminal that echoes control characters itself: it has
    // shown the "^C" already when the interrupt key was typed there.
    termios output_settings{};
    terminal_shows_break_ = ::tcgetattr(STDOUT_FILENO, &output_settings) == 0 &&
                            (output_settings.c_lflag & ECHO) != 0 &&
                            (output_settings.c_lflag & ECHOCTL) != 0;
}

void StreamConsole::finish() {
    flush();
    act_on_signals();
}

void StreamConsole::make_room() { flush(); }

void StreamConsole::after_write() { act_on_signals(); }

// A break is acted on after every write, even one that took only part of
// the output.
void StreamConsole::flush() {
    while (!output().empty()) {
        const posix::WriteOutcome outcome = posix::write_out(STDOUT_FILENO, output());
        drop_output(outcome.written);
        if (outcome.error != 0) posix::end_by_failed_output(outcome.error, static_cast<std::uint16_t>(__LINE__));
        act_on_signals();
    }
}

// Discards unread input and unwritten output, writes "^C" and a line break
// at once, and ends the program.
void StreamConsole::act_on_signals() {
    if (!posix::take_pending_signals().break_key) return;
    input_begin_ = input_end_ = 0;
    drop_output(output().size());
    posix::end_by_break(terminal_shows_break_ ? "\n" : "^C\n");
}

void StreamConsole::report_runtime_error(int number, RuntimeErrorSite site) {
    append(runtime_error_text(number, site).view());
    flush();
}

// Waits for more input and appends what is there; false at the end of input.
// Output waits in its buffer until the program must wait for input: whoever
// feeds the input may be waiting for this output. Out of line: it runs a
// few times a run, and inlined into every byte's read it would have each
// read save and restore registers.
[[gnu::noinline]] bool StreamConsole::read_more() {
    if (input_begin_ == input_end_) {
        input_begin_ = 0;
        input_end_ = 0;
    }
    while (!end_of_input_) {
        act_on_signals();
        int ready = posix::wait_for(STDIN_FILENO, POLLIN, 0);
        if (ready == 0) {
            flush();
            ready = posix::wait_for(STDIN_FILENO, POLLIN, -1);
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const ssize_t got =
            ::read(STDIN_FILENO, input_.data() + input_end_, input_.size() - input_end_);
        const int error = errno;
        act_on_signals();
        if (got > 0) {
            input_end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            end_of_input_ = true;
        } else if (error != EINTR && error != EAGAIN) {
            break;
        }
    }
    if (end_of_input_) return false;
    posix::end_by_failed_input(*this, static_cast<std::uint16_t>(__LINE__));
}

std::optional<std::uint8_t> StreamConsole::next_byte() {
    if (input_begin_ == input_end_ && !read_more()) return std::nullopt;
    return input_[input_begin_++];
}

std::optional<char> StreamConsole::read_entry_char() {
    if (const auto byte = next_byte()) return static_cast<char>(*byte);
    return std::nullopt;
}

void StreamConsole::discard_entry_line() {
    for (auto byte = next_byte(); byte && *byte != '\n'; byte = next_byte()) {
    }
}

std::optional<std::uint8_t> StreamConsole::read_key() { return next_byte(); }

}  // namespace almanac
