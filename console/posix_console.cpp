#include "console/posix_console.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace almanac {
namespace {

constexpr std::uint16_t CONSOLE_UNIT = 0x0002;
constexpr int INPUT_ERROR = 100;
constexpr int OUTPUT_ERROR = 101;
constexpr int BREAK_STATUS = 255;
constexpr int ESCAPE_TIMEOUT_MS = 100;  // a key's bytes further apart than this are two keys
constexpr int BREAK_REPORT_TIMEOUT_MS = 1000;
constexpr std::uint8_t DELETE_KEY = 127;
constexpr std::uint8_t BACKSPACE_KEY = 8;

// ---------------------------------------------------------------------------
// Process-wide state: the buffers, the terminal settings, and the flags the
// signal handlers set. Handlers only set flags, or (for the signals that end
// the program) restore the terminal with tcsetattr and die by the signal's
// default action; both are async-signal-safe.

struct Buffers {
    std::array<std::uint8_t, 65536> input;
    std::size_t input_begin;
    std::size_t input_end;

    std::array<char, 65536> output;
    std::size_t output_length;
    std::size_t output_flushed;

    // Terminal mode: the entry being typed, its characters' byte counts,
    // and how far it has been handed out.
    std::array<char, std::size_t{Console::SCREEN_WIDTH} * 4> entry;  // four bytes at most a character
    std::array<std::uint8_t, Console::SCREEN_WIDTH> entry_character_lengths;
    std::size_t entry_bytes;
    std::size_t entry_characters;
    std::size_t entry_position;

    // Terminal mode: the screen line being written and the one before it,
    // to show again after a resume.
    std::array<char, 1024> current_line;
    std::size_t current_line_length;
    std::array<char, 1024> last_line;
    std::size_t last_line_length;
};
Buffers buffers;  // static storage, zero at start

volatile std::sig_atomic_t break_pending = 0;
volatile std::sig_atomic_t suspend_pending = 0;
volatile std::sig_atomic_t resume_pending = 0;
volatile std::sig_atomic_t raw_mode_active = 0;
termios original_settings{};  // restored at every way out
termios raw_settings_now{};   // the console's own mode, derived from them

extern "C" void on_break(int /*signal*/) { break_pending = 1; }
extern "C" void on_suspend(int /*signal*/) { suspend_pending = 1; }
extern "C" void on_continue(int /*signal*/) { resume_pending = 1; }

// Installed with SA_RESETHAND: the raise is delivered, with the default
// action, as soon as the handler returns (a fault, by its instruction
// faulting again).
extern "C" void on_ending_signal(int signal_number) {
    if (raw_mode_active != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &original_settings);
    raw_mode_active = 0;
    if (::raise(signal_number) != 0) ::_exit(128 + signal_number);
}

// Every signal whose default action ends the process and that can be caught.
constexpr std::array ENDING_SIGNALS = {
    SIGTERM, SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
    SIGXCPU, SIGXFSZ, SIGPIPE, SIGPOLL, SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,
    SIGABRT, SIGSYS,  SIGTRAP};

// The signals the console acts on itself; blocked but while it waits, so
// that none comes between a look at the flags and the wait.
sigset_t serviced_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTSTP, SIGCONT}) sigaddset(&set, s);
    return set;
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

// ---------------------------------------------------------------------------
// Terminal modes. Changes take effect at once (TCSANOW): TCSAFLUSH would throw
// away type-ahead. Leaving is safe to do twice.

// The flag goes up first: a signal that comes between the two then restores
// settings that are still the original ones, which does no harm.
void enter_raw_mode() {
    raw_mode_active = 1;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings_now) != 0) raw_mode_active = 0;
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

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Writes a short text at once, waiting at most timeout_ms for the output to
// take it; for the last words of a program that is ending.
void write_now(std::string_view text, int timeout_ms) {
    while (!text.empty()) {
        pollfd output{STDOUT_FILENO, POLLOUT, 0};
        if (::poll(&output, 1, timeout_ms) <= 0) return;
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written <= 0) {
            if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle.

PosixConsole& PosixConsole::open() {
    static PosixConsole console;
    return console;
}

PosixConsole::PosixConsole() {
    terminal_ = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1 &&
                ::tcgetattr(STDIN_FILENO, &original_settings) == 0;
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
    raw_settings_now = raw_settings(original_settings);
    for (const int ending : ENDING_SIGNALS) {
        catch_signal(ending, on_ending_signal, static_cast<int>(SA_RESETHAND));
    }
    catch_signal(SIGTSTP, on_suspend);
    catch_signal(SIGCONT, on_continue);
    enter_raw_mode();
}

PosixConsole::~PosixConsole() { leave_raw_mode(); }

void PosixConsole::finish() {
    flush();
    service_signals();
}

// ---------------------------------------------------------------------------
// Output. Terminal mode shows each write at once; stream mode writes when
// its buffer is full, when a read must wait for input, and at the end.

void PosixConsole::put(std::string_view text) {
    if (terminal_) remember_screen_line(text);
    while (!text.empty()) {
        if (buffers.output_length == buffers.output.size()) flush();
        const std::size_t room = buffers.output.size() - buffers.output_length;
        const std::size_t count = std::min(text.size(), room);
        std::memcpy(buffers.output.data() + buffers.output_length, text.data(), count);
        buffers.output_length += count;
        text.remove_prefix(count);
    }
}

// Keeps the text of the screen line being written and of the one before.
void PosixConsole::remember_screen_line(std::string_view text) {
    while (!text.empty()) {
        const std::size_t line_end = std::min(text.find('\n'), text.size());
        const std::size_t room = buffers.current_line.size() - buffers.current_line_length;
        const std::size_t kept = std::min(line_end, room);
        std::memcpy(buffers.current_line.data() + buffers.current_line_length, text.data(), kept);
        buffers.current_line_length += kept;
        if (line_end == text.size()) return;
        buffers.last_line = buffers.current_line;
        buffers.last_line_length = buffers.current_line_length;
        buffers.current_line_length = 0;
        text.remove_prefix(line_end + 1);
    }
}

void PosixConsole::after_write() {
    if (terminal_) flush();
    service_signals();
}

// A break is acted on after every write, even one that took only part of
// the buffer; output that is not ready to take more is waited for.
void PosixConsole::flush() {
    while (buffers.output_flushed < buffers.output_length) {
        const ssize_t written =
            ::write(STDOUT_FILENO, buffers.output.data() + buffers.output_flushed,
                    buffers.output_length - buffers.output_flushed);
        if (written > 0) {
            buffers.output_flushed += static_cast<std::size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_for(STDOUT_FILENO, POLLOUT, -1);
        } else if (written == 0 || errno != EINTR) {
            output_failed(written < 0 ? errno : EIO);
        }
        service_signals();
    }
    buffers.output_length = 0;
    buffers.output_flushed = 0;
}

void PosixConsole::output_failed(int error) {
    buffers.output_length = 0;
    buffers.output_flushed = 0;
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

// Waits up to timeout_ms (-1: for ever) until the descriptor is ready for
// the events, and acts on the signals that came meanwhile. The serviced
// signals are unblocked only inside ppoll, so none is missed between the
// look at the flags and the wait. Returns what ppoll returned.
int PosixConsole::wait_for(int descriptor, short events, int timeout_ms) {
    const sigset_t serviced = serviced_signals();
    sigset_t unblocked;
    ::sigprocmask(SIG_BLOCK, &serviced, &unblocked);
    int ready = -1;
    const bool signalled = break_pending != 0 || suspend_pending != 0 || resume_pending != 0;
    if (!signalled) {
        pollfd fd{descriptor, events, 0};
        const timespec timeout{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000};
        ready = ::ppoll(&fd, 1, timeout_ms < 0 ? nullptr : &timeout, &unblocked);
        if (ready < 0 && errno != EINTR) {
            const int error = errno;
            ::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
            errno = error;
            return ready;
        }
    }
    ::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    service_signals();
    if (ready < 0) errno = EINTR;
    return ready;
}

// Waits up to timeout_ms (-1: for ever) for more input and appends what is
// there; false on time-out or at the end of input. Acts on signals after
// every wait and every read, the end of input included.
bool PosixConsole::read_more(int timeout_ms) {
    if (buffers.input_begin == buffers.input_end) {
        buffers.input_begin = 0;
        buffers.input_end = 0;
    } else if (buffers.input_end == buffers.input.size()) {
        std::memmove(buffers.input.data(), buffers.input.data() + buffers.input_begin,
                     buffers.input_end - buffers.input_begin);
        buffers.input_end -= buffers.input_begin;
        buffers.input_begin = 0;
    }
    while (!end_of_input_) {
        // Stream output waits in its buffer until the program must wait for
        // input: whoever feeds the input may be waiting for this output.
        int ready = 0;
        if (!terminal_) {
            ready = wait_for(STDIN_FILENO, POLLIN, 0);
            if (ready == 0) flush();
        }
        if (ready == 0) ready = wait_for(STDIN_FILENO, POLLIN, timeout_ms);
        if (ready == 0) return false;
        if (ready < 0) {
            if (errno == EINTR) continue;
            input_failed(__LINE__);
        }
        // A terminal is read a byte at a time, so that keys typed beyond the
        // last one the program takes are left for the shell.
        const std::size_t room = terminal_ ? 1 : buffers.input.size() - buffers.input_end;
        const ssize_t got = ::read(STDIN_FILENO, buffers.input.data() + buffers.input_end, room);
        const int error = errno;
        service_signals();
        if (got > 0) {
            buffers.input_end += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            end_of_input_ = true;  // end of file, or a terminal hung up
        } else if (error != EINTR && error != EAGAIN) {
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
    if (buffers.input_begin == buffers.input_end && !read_more(-1)) return std::nullopt;
    return buffers.input[buffers.input_begin++];
}

// Terminal mode: the next whole key. Its bytes may arrive apart, each within
// the escape time-out of the one before.
std::optional<Key> PosixConsole::next_key() {
    while (true) {
        if (buffers.input_begin == buffers.input_end &&
            !read_more(decoder_.pending() ? ESCAPE_TIMEOUT_MS : -1)) {
            if (auto key = decoder_.finish()) return key;
            if (end_of_input_) return std::nullopt;
            continue;
        }
        const KeyDecoder::Step step = decoder_.feed(buffers.input[buffers.input_begin]);
        if (step.byte_used) ++buffers.input_begin;
        if (step.key) return step.key;
    }
}

// Terminal mode: one line typed with echo and erase, ended by Enter. Each
// character takes one column, whatever its bytes; the terminal's kill
// character (Ctrl-U) erases the whole line and its word-erase character
// (Ctrl-W) the word before the cursor. The line never reaches the last
// column, so erasing never has to cross a line.
bool PosixConsole::edit_line() {
    const auto limit = static_cast<std::size_t>(SCREEN_WIDTH - 1 - column());
    const cc_t* const special = raw_settings_now.c_cc;
    buffers.entry_bytes = 0;
    buffers.entry_characters = 0;
    editing_ = true;
    while (true) {
        const auto key = next_key();
        if (!key) {
            editing_ = false;
            return false;
        }
        if (key->extended) continue;
        const std::uint8_t code = key->code();
        if (code == '\r' || code == '\n') {
            editing_ = false;
            write_line_break();
            buffers.entry_position = 0;
            line_pending_ = true;
            return true;
        }
        const auto is = [&](int index) { return special[index] != 0 && code == special[index]; };
        if (is(VKILL)) {
            erase_entry_to(0);
        } else if (is(VWERASE)) {
            // Back from the end, character by character: blanks, then the word.
            std::size_t keep = buffers.entry_characters;
            std::size_t end = buffers.entry_bytes;
            const auto last_is_blank = [&] {
                return buffers.entry[end - buffers.entry_character_lengths[keep - 1]] == ' ';
            };
            while (keep > 0 && last_is_blank()) end -= buffers.entry_character_lengths[--keep];
            while (keep > 0 && !last_is_blank()) end -= buffers.entry_character_lengths[--keep];
            erase_entry_to(keep);
        } else if (code == DELETE_KEY || code == BACKSPACE_KEY || is(VERASE)) {
            erase_entry_to(buffers.entry_characters == 0 ? 0 : buffers.entry_characters - 1);
        } else if (code >= ' ' && buffers.entry_characters < limit) {
            const std::string_view text = key->text();
            std::memcpy(buffers.entry.data() + buffers.entry_bytes, text.data(), text.size());
            buffers.entry_bytes += text.size();
            buffers.entry_character_lengths[buffers.entry_characters++] =
                static_cast<std::uint8_t>(text.size());
            write_character(text);
        }
    }
}

// Erases the entry's characters from the end down to the given count.
void PosixConsole::erase_entry_to(std::size_t characters) {
    while (buffers.entry_characters > characters) {
        buffers.entry_bytes -= buffers.entry_character_lengths[--buffers.entry_characters];
        write("\b \b");
    }
}

std::optional<char> PosixConsole::read_entry_char() {
    awaiting_input_ = true;
    std::optional<char> c;
    if (!terminal_) {
        if (const auto byte = next_byte()) c = static_cast<char>(*byte);
    } else if (line_pending_ || edit_line()) {
        if (buffers.entry_position < buffers.entry_bytes) {
            c = buffers.entry[buffers.entry_position++];
        } else {
            line_pending_ = false;
            c = '\n';
        }
    }
    awaiting_input_ = false;
    return c;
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
    awaiting_input_ = true;
    std::optional<std::uint8_t> code;
    if (!terminal_) {
        code = next_byte();
    } else if (const auto key = next_key()) {
        if (key->extended) pending_scan_ = key->scan;
        code = key->code();
    }
    awaiting_input_ = false;
    return code;
}

// ---------------------------------------------------------------------------
// Signals.

void PosixConsole::service_signals() {
    if (ending_) return;
    if (break_pending != 0) handle_break();
    if (suspend_pending != 0) suspend();
    if (resume_pending != 0) resume();
}

// Discards waiting keys and unwritten output, writes "^C" and a line break
// at once, and ends the program.
void PosixConsole::handle_break() {
    ending_ = true;
    break_pending = 0;
    if (terminal_) ::tcflush(STDIN_FILENO, TCIFLUSH);
    buffers.input_begin = buffers.input_end = 0;
    buffers.output_length = buffers.output_flushed = 0;
    write_now(terminal_shows_break_ ? "\n" : "^C\n", BREAK_REPORT_TIMEOUT_MS);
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
    resume();
}

void PosixConsole::resume() {
    resume_pending = 0;
    if (!terminal_) return;
    take_up_settings();
    enter_raw_mode();
    show_again();
}

// The terminal's settings as they are now become the ones to give back at
// the end, unless they are the console's own (a shell that restores a
// job's mode on fg): changes made while the program was stopped stay.
void PosixConsole::take_up_settings() {
    termios now{};
    if (::tcgetattr(STDIN_FILENO, &now) != 0 || same_settings(now, raw_settings_now)) return;
    original_settings = now;
    raw_settings_now = raw_settings(now);
}

// The shell has written its own lines meanwhile and left the cursor at the
// start of a fresh one: the console writes again what the user needs to
// see, the question or prompt it waits under, and the line it was writing.
void PosixConsole::show_again() {
    const std::array<char, 1024> last_line = buffers.last_line;
    const std::size_t last_length = buffers.last_line_length;
    const std::array<char, 1024> current_line = buffers.current_line;
    const std::size_t current_length = buffers.current_line_length;
    buffers.current_line_length = 0;
    cursor_at_line_start();

    const bool line_begun = editing_ ? buffers.entry_characters > 0 : current_length > 0;
    if (awaiting_input_ && !line_begun) {
        write({last_line.data(), last_length});
        if (column() != 0) write_line_break();
    }
    if (editing_) {
        std::size_t byte = 0;
        for (std::size_t c = 0; c < buffers.entry_characters; ++c) {
            const std::size_t length = buffers.entry_character_lengths[c];
            write_character({buffers.entry.data() + byte, length});
            byte += length;
        }
    } else {
        write({current_line.data(), current_length});
    }
}

}  // namespace almanac
