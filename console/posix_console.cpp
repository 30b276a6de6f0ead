#include "console/posix_console.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "dialogue/dialogue.hpp"

namespace almanac {
namespace {

constexpr std::uint16_t CONSOLE_UNIT = 0x0002;
constexpr int INPUT_ERROR = 100;
constexpr int OUTPUT_ERROR = 101;
constexpr int BREAK_STATUS = 255;
constexpr int ESCAPE_TIMEOUT_MS = 50;  // a lone Esc is one with nothing after it for this long
constexpr std::uint8_t DELETE_KEY = 127;
constexpr std::uint8_t BACKSPACE_KEY = 8;

// ---------------------------------------------------------------------------
// Signal state. Handlers only set flags, wake the waiting poll through a
// pipe, or (for the signals that end the program) restore the terminal with
// tcsetattr and die by the signal's default action; all async-signal-safe.

volatile std::sig_atomic_t break_pending = 0;
volatile std::sig_atomic_t suspend_pending = 0;
volatile std::sig_atomic_t resume_pending = 0;
volatile std::sig_atomic_t raw_mode_active = 0;
termios original_settings{};
int wake_pipe[2] = {-1, -1};

void wake_poll() {
    const int saved_errno = errno;
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

extern "C" void on_break(int /*signal*/) {
    break_pending = 1;
    wake_poll();
}

extern "C" void on_suspend(int /*signal*/) {
    suspend_pending = 1;
    wake_poll();
}

extern "C" void on_continue(int /*signal*/) {
    resume_pending = 1;
    wake_poll();
}

// Installed with SA_RESETHAND: the raise is delivered, with the default
// action, as soon as the handler returns.
extern "C" void on_fatal(int signal_number) {
    if (raw_mode_active != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &original_settings);
    raw_mode_active = 0;
    if (::raise(signal_number) != 0) ::_exit(128 + signal_number);
}

// Installs the handler unless the signal was ignored when the program started
// (as in a background job of a non-interactive shell).
void catch_signal(int signal_number, void (*handler)(int), int flags = 0) {
    struct sigaction previous {};
    ::sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;  // no SA_RESTART: a signal interrupts a blocked write
    ::sigaction(signal_number, &action, nullptr);
}

void set_default_action(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

// The pipe's ends are kept above the standard descriptors: were one of those
// closed at start, the pipe would otherwise take its place.
void open_wake_pipe() {
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) return;
    for (int i = 0; i < 2; ++i) {
        wake_pipe[i] = ::fcntl(ends[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(ends[i]);
        const int flags = ::fcntl(wake_pipe[i], F_GETFL);
        ::fcntl(wake_pipe[i], F_SETFL, flags | static_cast<int>(O_NONBLOCK));
    }
}

void drain_wake_pipe() {
    char bytes[64];
    while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// ---------------------------------------------------------------------------
// Terminal modes. Changes take effect at once (TCSANOW): TCSAFLUSH would throw
// away type-ahead. Leaving is safe to do twice.

// The flag goes up first: a signal that comes between the two then restores
// settings that are still the original ones, which does no harm.
void enter_raw_mode(const termios& raw) {
    raw_mode_active = 1;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) raw_mode_active = 0;
}

void leave_raw_mode() {
    if (raw_mode_active == 0) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &original_settings);
    raw_mode_active = 0;
}

termios raw_settings(const termios& original) {
    termios raw = original;
    // Signals stay on, so the interrupt key still raises SIGINT; with echo off
    // the terminal does not echo "^C" itself.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle.

PosixConsole::PosixConsole() {
    terminal_ = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1 &&
                ::tcgetattr(STDIN_FILENO, &original_settings) == 0;
    open_wake_pipe();
    catch_signal(SIGINT, on_break);
    if (!terminal_) {
        // Output to a terminal that echoes control characters itself: it has
        // shown the "^C" already when the interrupt key was typed there.
        termios output_settings{};
        terminal_shows_break_ = ::tcgetattr(STDOUT_FILENO, &output_settings) == 0 &&
                                (output_settings.c_lflag & ECHO) != 0 &&
                                (output_settings.c_lflag & ECHOCTL) != 0;
        return;
    }

    raw_ = raw_settings(original_settings);
    erase_char_ = original_settings.c_cc[VERASE];
    kill_char_ = original_settings.c_cc[VKILL];
    for (const int fatal : {SIGTERM, SIGHUP, SIGQUIT}) {
        catch_signal(fatal, on_fatal, static_cast<int>(SA_RESETHAND));
    }
    catch_signal(SIGTSTP, on_suspend);
    catch_signal(SIGCONT, on_continue);
    enter_raw_mode(raw_);
}

PosixConsole::~PosixConsole() { leave_raw_mode(); }

void PosixConsole::finish() { flush(); }

// ---------------------------------------------------------------------------
// Output. Terminal mode shows each write at once; stream mode writes when
// its buffer is full, when a read must wait for input, and at the end.

void PosixConsole::put(std::string_view text) {
    while (!text.empty()) {
        if (output_length_ == output_.size()) flush();
        const std::size_t room = output_.size() - output_length_;
        const std::size_t count = text.size() < room ? text.size() : room;
        std::memcpy(output_.data() + output_length_, text.data(), count);
        output_length_ += count;
        text.remove_prefix(count);
    }
}

void PosixConsole::after_write() {
    if (terminal_) flush();
    service_signals();
}

void PosixConsole::flush() {
    while (output_flushed_ < output_length_) {
        const ssize_t written = ::write(STDOUT_FILENO, output_.data() + output_flushed_,
                                        output_length_ - output_flushed_);
        if (written > 0) {
            output_flushed_ += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            service_signals();
        } else {
            output_failed(written < 0 ? errno : EIO);
        }
    }
    output_length_ = 0;
    output_flushed_ = 0;
}

void PosixConsole::output_failed(int error) {
    output_length_ = 0;
    output_flushed_ = 0;
    leave_raw_mode();
    if (error == EPIPE) {
        // The reader has gone (almanac | head): end as quietly as SIGPIPE does.
        set_default_action(SIGPIPE);
        static_cast<void>(::raise(SIGPIPE));  // ends the program unless SIGPIPE is blocked
        throw ProgramExit{128 + SIGPIPE};
    }
    // Standard output is what failed, so the report goes to standard error.
    const RuntimeErrorText report =
        runtime_error_text(OUTPUT_ERROR, {CONSOLE_UNIT, static_cast<std::uint16_t>(__LINE__)});
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDERR_FILENO, report.text, report.length);
    throw ProgramExit{OUTPUT_ERROR};
}

void PosixConsole::report_runtime_error(int number, RuntimeErrorSite site) {
    flush();
    put(runtime_error_text(number, site).view());
    flush();
}

// ---------------------------------------------------------------------------
// Input.

// Waits up to timeout_ms (-1: for ever) for more input and appends what is
// there; false on time-out or at the end of input. Acts on signals meanwhile.
bool PosixConsole::read_more(int timeout_ms) {
    if (input_begin_ == input_end_) {
        input_begin_ = 0;
        input_end_ = 0;
    } else if (input_end_ == input_.size()) {
        std::memmove(input_.data(), input_.data() + input_begin_, input_end_ - input_begin_);
        input_end_ -= input_begin_;
        input_begin_ = 0;
    }
    while (!end_of_input_) {
        // Stream output waits in its buffer until the program must wait for
        // input: whoever feeds the input may be waiting for this output.
        if (!terminal_) flush();
        service_signals();
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        const nfds_t count = wake_pipe[0] >= 0 ? 2 : 1;
        const int ready = ::poll(fds, count, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return false;
        if (ready < 0) input_failed(__LINE__);
        if (count == 2 && (fds[1].revents & POLLIN) != 0) {
            drain_wake_pipe();
            continue;
        }
        // A terminal is read a byte at a time, so that keys typed beyond the
        // last one the program takes are left for the shell.
        const std::size_t room = terminal_ ? 1 : input_.size() - input_end_;
        const ssize_t got = ::read(STDIN_FILENO, input_.data() + input_end_, room);
        if (got > 0) {
            input_end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            end_of_input_ = true;  // end of file, or a terminal hung up
        } else if (errno != EINTR && errno != EAGAIN) {
            input_failed(__LINE__);
        }
    }
    return false;
}

// Standard input cannot be read (a directory, a closed descriptor, a device
// error): reported as a run-time error, not taken for the end of input.
void PosixConsole::input_failed(int line) {
    report_runtime_error(INPUT_ERROR, {CONSOLE_UNIT, static_cast<std::uint16_t>(line)});
    throw ProgramExit{INPUT_ERROR};
}

std::optional<std::uint8_t> PosixConsole::next_byte() {
    if (input_begin_ == input_end_ && !read_more(-1)) return std::nullopt;
    return input_[input_begin_++];
}

// Terminal mode: the next whole key. The bytes of an escape sequence that
// arrive together, or within the escape time-out, make one key.
std::optional<DecodedKey> PosixConsole::next_key() {
    if (input_begin_ == input_end_ && !read_more(-1)) return std::nullopt;
    while (true) {
        const std::span<const std::uint8_t> waiting(input_.data() + input_begin_,
                                                    input_end_ - input_begin_);
        DecodedKey key = decode_key(waiting, true);
        if (key.consumed == 0 && !read_more(ESCAPE_TIMEOUT_MS)) {
            key = decode_key({input_.data() + input_begin_, input_end_ - input_begin_}, false);
        }
        if (key.consumed > 0) {
            input_begin_ += key.consumed;
            return key;
        }
    }
}

// Terminal mode: one line typed with echo and erase, ended by Enter; the
// terminal's kill character (Ctrl-U) erases the whole line. It never reaches
// the last column, so erasing never has to cross a line.
bool PosixConsole::edit_line() {
    const auto limit = static_cast<std::size_t>(SCREEN_WIDTH - 1 - column());
    line_length_ = 0;
    editing_ = true;
    while (true) {
        const auto key = next_key();
        if (!key) {
            editing_ = false;
            return false;
        }
        if (key->extended()) continue;
        const std::uint8_t code = key->code;
        if (code == '\r' || code == '\n') {
            editing_ = false;
            write_line_break();
            line_position_ = 0;
            line_pending_ = true;
            return true;
        }
        const bool kills_line = kill_char_ != 0 && code == kill_char_;
        const bool erases_one =
            code == DELETE_KEY || code == BACKSPACE_KEY || (erase_char_ != 0 && code == erase_char_);
        if (kills_line || erases_one) {
            const std::size_t keep = kills_line || line_length_ == 0 ? 0 : line_length_ - 1;
            while (line_length_ > keep) {
                --line_length_;
                write("\b \b");
            }
        } else if (code >= ' ' && code < DELETE_KEY && line_length_ < limit) {
            const char c = static_cast<char>(code);
            line_[line_length_++] = c;
            write({&c, 1});
        }
    }
}

std::optional<char> PosixConsole::read_entry_char() {
    if (!terminal_) {
        const auto byte = next_byte();
        if (!byte) return std::nullopt;
        return static_cast<char>(*byte);
    }
    if (!line_pending_ && !edit_line()) return std::nullopt;
    if (line_position_ < line_length_) return line_[line_position_++];
    line_pending_ = false;
    return '\n';
}

void PosixConsole::discard_entry_line() {
    if (terminal_) {
        line_pending_ = false;
        return;
    }
    for (auto byte = next_byte(); byte && *byte != '\n'; byte = next_byte()) {
    }
}

std::optional<std::uint8_t> PosixConsole::read_key() {
    if (pending_scan_) {
        const std::uint8_t scan_code = *pending_scan_;
        pending_scan_.reset();
        return scan_code;
    }
    if (!terminal_) return next_byte();
    const auto key = next_key();
    if (!key) return std::nullopt;
    if (key->extended()) pending_scan_ = key->scan;
    return key->code;
}

// ---------------------------------------------------------------------------
// Signals.

void PosixConsole::service_signals() {
    if (break_pending != 0) handle_break();
    if (suspend_pending != 0) suspend();
    if (resume_pending != 0) {
        resume_pending = 0;
        if (terminal_) enter_raw_mode(raw_);
    }
}

// Discards waiting keys, writes "^C" and a line break, and ends the program.
void PosixConsole::handle_break() {
    break_pending = 0;
    if (terminal_) ::tcflush(STDIN_FILENO, TCIFLUSH);
    input_begin_ = input_end_ = 0;
    line_pending_ = false;
    pending_scan_.reset();
    if (!terminal_shows_break_) write("^C");
    write_line_break();
    flush();
    throw ProgramExit{BREAK_STATUS};
}

// Ctrl-Z: gives the terminal back as it was found, stops, and on resuming
// takes up the console's mode again.
void PosixConsole::suspend() {
    suspend_pending = 0;
    flush();
    leave_raw_mode();
    set_default_action(SIGTSTP);
    static_cast<void>(::raise(SIGTSTP));  // stops here until SIGCONT
    catch_signal(SIGTSTP, on_suspend);
    resume_pending = 0;
    enter_raw_mode(raw_);
    // The shell has written its own lines meanwhile: show the line being
    // typed again, at the start of a fresh line.
    if (editing_) {
        cursor_at_line_start();
        write({line_.data(), line_length_});
    }
}

}  // namespace almanac
