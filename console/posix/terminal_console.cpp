#include "console/posix/terminal_console.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>

#include "console/posix/io.hpp"

namespace almanac {
namespace {

constexpr int ESCAPE_TIMEOUT_MS = 100;  // a key's bytes further apart than this are two keys
constexpr tcflag_t MODE_FLAGS = ICANON | ECHO | IEXTEN;
// The console's mode: the flags in the mask off, reads that return each byte.
constexpr ModeFields RAW_MODE{0, 1, 0};

// The widest line the console empties; a wider terminal's columns beyond it
// hold nothing of the program's.
constexpr int WIDEST_CLEARED = 256;

// The terminal's width in columns; the screen's where it does not say.
int terminal_columns() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return Console::SCREEN_WIDTH;
    return size.ws_col;
}

// Up while the terminal is in the console's mode; the ending handler looks
// at it and at the modes it points to.
volatile std::sig_atomic_t raw_mode_active = 0;
const OwnedModes* owned_modes = nullptr;
// Set once, at the start: the terminal is the program's controlling terminal.
volatile std::sig_atomic_t controlling_terminal = 0;

ModeFields fields_of(const termios& settings, tcflag_t mask) {
    return {settings.c_lflag & mask, settings.c_cc[VMIN], settings.c_cc[VTIME]};
}

termios with_fields(termios settings, const ModeFields& fields, tcflag_t mask) {
    settings.c_lflag = (settings.c_lflag & ~mask) | (fields.local_flags & mask);
    settings.c_cc[VMIN] = fields.minimum;
    settings.c_cc[VTIME] = fields.time;
    return settings;
}

// The terminal's settings are the program's to change: it has no
// controlling terminal, or it is in the foreground there.
bool terminal_is_ours() {
    return controlling_terminal == 0 || ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

// Every signal is blocked here, SIGTTOU too, so the terminal calls never stop
// the program. Installed with SA_RESETHAND: the raise is delivered, with the
// default action, as soon as the handler returns (a fault, by its
// instruction faulting again).
extern "C" void on_ending_signal(int signal_number) {
    termios now{};
    if (raw_mode_active != 0 && owned_modes != nullptr && terminal_is_ours() &&
        ::tcgetattr(STDIN_FILENO, &now) == 0) {
        const termios restored = with_fields(now, owned_modes->user, owned_modes->mask);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &restored);
    }
    raw_mode_active = 0;
    if (::raise(signal_number) != 0) ::_exit(128 + signal_number);
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle.

bool TerminalConsole::usable() {
    termios settings{};
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1 &&
           ::tcgetattr(STDIN_FILENO, &settings) == 0;
}

TerminalConsole& TerminalConsole::open() {
    static TerminalConsole console;
    return console;
}

TerminalConsole::TerminalConsole() : Console(output_buffer_, true, posix::attention) {
    controlling_terminal = ::tcgetsid(STDIN_FILENO) == ::getsid(0) ? 1 : 0;
    // Without a controlling terminal the interrupt character comes as a key.
    modes_.mask = MODE_FLAGS | (controlling_terminal != 0 ? 0 : ISIG);
    owned_modes = &modes_;
    // The widths of the characters echoed are the user's locale's.
    static_cast<void>(std::setlocale(LC_CTYPE, ""));
    posix::catch_ending_signals(on_ending_signal, alternate_stack_);
    posix::catch_break();
    posix::catch_job_control();
    // Started in the background, the program waits stopped here, before it
    // writes anything.
    wait_for_terminal();
    if (!settings_taken_) take_up_settings();
    enter_raw_mode();
}

TerminalConsole::~TerminalConsole() { leave_raw_mode(); }

void TerminalConsole::finish() { settle(); }

// ---------------------------------------------------------------------------
// Output: every write is shown at once.

void TerminalConsole::after_write() { settle(); }

// Only a write longer than the whole buffer gets here.
void TerminalConsole::make_room() { settle(); }

// What the terminal has taken of the output goes into the record of what
// it shows; a redraw is not in it, as it writes again what the record holds.
void TerminalConsole::settle() {
    while (true) {
        const bool redrawing = redraw_written_ < redraw_length_;
        const std::string_view next =
            redrawing ? std::string_view{redraw_.data() + redraw_written_, redraw_length_ - redraw_written_}
                      : output();
        if (!next.empty()) {
            const posix::WriteOutcome outcome = posix::write_out(STDOUT_FILENO, next);
            if (redrawing) {
                redraw_written_ += outcome.written;
            } else {
                shown_.take(output().substr(0, outcome.written));
                drop_output(outcome.written);
            }
            if (outcome.error != 0) {
                leave_raw_mode();
                posix::end_by_failed_output(outcome.error, static_cast<std::uint16_t>(__LINE__));
            }
        }
        if (posix::attention != 0 || (comeback_owed_ && terminal_is_ours())) {
            act_on_signals();
        } else if (redraw_written_ == redraw_length_ && output().empty()) {
            return;
        }
    }
}

void TerminalConsole::report_runtime_error(int number, RuntimeErrorSite site) {
    append(runtime_error_text(number, site).view());
    set_column(0);
    after_write();
}

// ---------------------------------------------------------------------------
// Signals, acted on here alone; nothing here writes or reads.

void TerminalConsole::act_on_signals() {
    const posix::PendingSignals pending = posix::take_pending_signals();
    if (pending.break_key) act_on_break();
    const bool stopped = pending.stop != 0 && stop(pending.stop);
    if (stopped || pending.continued || comeback_owed_) come_back();
}

// Discards waiting keys and unwritten output, writes "^C" and a line break
// at once, and ends the program. In the background the terminal is the
// foreground's: its keys and its screen are left alone. (From there the
// terminal refuses the flush anyway: SIGTTOU is caught.)
void TerminalConsole::act_on_break() {
    drop_output(output().size());
    if (!terminal_is_ours()) throw ProgramExit{BREAK_STATUS};
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    posix::end_by_break("^C\n");
}

// Gives the terminal back as it was found and stops; true if the program
// was stopped and has been continued. Where the stop does not happen (no job
// control), the console's mode comes back at once.
bool TerminalConsole::stop(int signal_number) {
    const bool was_raw = raw_mode_active != 0;
    if (signal_number == SIGTSTP) leave_raw_mode();
    if (posix::stop_by_default(signal_number)) {
        comeback_owed_ = true;
        return true;
    }
    if (was_raw && raw_mode_active == 0) enter_raw_mode();
    return false;
}

// After a stop, once the program has the terminal again: the settings as
// they are now, the console's mode, and the screen line written again. A
// continue without a stop changes nothing, unless the console's mode is
// gone (a shell took the terminal while the program was stopped by a signal
// it cannot see).
void TerminalConsole::come_back() {
    if (!terminal_is_ours()) return;
    if (!comeback_owed_ && raw_mode_in_effect()) return;
    comeback_owed_ = false;
    take_up_settings();
    enter_raw_mode();
    prepare_redraw();
}

bool TerminalConsole::wait_for_terminal() {
    while (!terminal_is_ours()) {
        if (posix::stop_until_foreground() == posix::Foreground::lost) return false;
        act_on_signals();
    }
    return true;
}

// The shell has written its own lines meanwhile: the line the cursor is on
// is written again whole from its first column, after the line of the
// question or prompt when the dialogue waits for input, each first emptied
// across the terminal's width. Nothing is written for an empty line the
// dialogue does not wait on: the shell leaves the cursor on an empty line.
void TerminalConsole::prepare_redraw() {
    static_assert(2 * (WIDEST_CLEARED + 1 + ScreenRecord::LINE_BYTES) + 1 <= sizeof redraw_);
    redraw_length_ = 0;
    redraw_written_ = 0;
    if (!awaiting_input_ && shown_.current_is_empty()) return;
    const int blanks = std::min(terminal_columns(), WIDEST_CLEARED) - 1;
    const auto clear_line = [&] {
        redraw_[redraw_length_++] = '\r';
        for (int i = 0; i < blanks; ++i) redraw_[redraw_length_++] = ' ';
        redraw_[redraw_length_++] = '\r';
    };
    const std::span<char> rest{redraw_};
    if (awaiting_input_) {
        clear_line();
        redraw_length_ += shown_.draw_previous(rest.subspan(redraw_length_));
        redraw_[redraw_length_++] = '\n';
    }
    clear_line();
    redraw_length_ += shown_.draw_current(rest.subspan(redraw_length_));
}

// ---------------------------------------------------------------------------
// Terminal modes. Changes take effect at once (TCSANOW): TCSAFLUSH would
// throw away type-ahead.

// The user's values of the fields the console sets, from the terminal as it
// is now; unless they are the console's own (a shell that restores a job's
// mode on fg), which leaves the user's as they were.
void TerminalConsole::take_up_settings() {
    termios now{};
    if (::tcgetattr(STDIN_FILENO, &now) != 0) return;
    const ModeFields found = fields_of(now, modes_.mask);
    if (!settings_taken_ || found != RAW_MODE) modes_.user = found;
    settings_taken_ = true;
    editing_ = {now.c_cc[VERASE], now.c_cc[VWERASE], now.c_cc[VKILL]};
    interrupt_ = now.c_cc[VINTR];
    suspend_ = now.c_cc[VSUSP];
}

// The flag goes up first: a signal that comes between the two then restores
// settings that are still the user's, which does no harm.
void TerminalConsole::enter_raw_mode() {
    if (!terminal_is_ours()) return;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    raw_mode_active = 1;
    if (!apply(RAW_MODE)) raw_mode_active = 0;
}

// Safe to do twice; leaves a terminal that is not the program's alone.
void TerminalConsole::leave_raw_mode() {
    if (raw_mode_active == 0) return;
    if (terminal_is_ours()) apply(modes_.user);
    raw_mode_active = 0;
}

// Puts the fields on top of the terminal's settings as they are now, so that
// every other field stays as whoever set it last left it; with SIGTTOU
// blocked, so that it never stops the program.
bool TerminalConsole::apply(ModeFields fields) const {
    return posix::with_signal_blocked(SIGTTOU, [&] {
        termios now{};
        if (::tcgetattr(STDIN_FILENO, &now) != 0) return false;
        const termios changed = with_fields(now, fields, modes_.mask);
        return ::tcsetattr(STDIN_FILENO, TCSANOW, &changed) == 0;
    });
}

bool TerminalConsole::raw_mode_in_effect() const {
    termios now{};
    return ::tcgetattr(STDIN_FILENO, &now) == 0 && fields_of(now, modes_.mask) == RAW_MODE;
}

// ---------------------------------------------------------------------------
// Input. The terminal is read a byte at a time, so that keys typed beyond
// the last one the program takes are left for the shell.

// Waits up to timeout_ms (-1: for ever) for the next byte; false on time-out
// or at the end of input. Signals are acted on before every wait and after
// every read.
bool TerminalConsole::read_byte(int timeout_ms) {
    while (!end_of_input_) {
        settle();
        // In the background the terminal's input is the foreground's: the
        // program waits stopped until it has the terminal, as fg gives it.
        if (!terminal_is_ours()) {
            if (!wait_for_terminal()) end_of_input_ = true;
            continue;
        }
        const int ready = posix::wait_for(STDIN_FILENO, POLLIN, timeout_ms);
        if (ready == 0) return false;
        if (ready < 0) {
            if (errno == EINTR) continue;
            posix::end_by_failed_input(*this, static_cast<std::uint16_t>(__LINE__));
        }
        std::uint8_t byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        const int error = errno;
        settle();
        if (got > 0) {
            unfed_ = byte;
            return true;
        }
        if (got == 0 || error == EIO) {
            end_of_input_ = true;  // the terminal hung up
        } else if (error != EINTR && error != EAGAIN) {
            posix::end_by_failed_input(*this, static_cast<std::uint16_t>(__LINE__));
        }
    }
    return false;
}

// The next whole key. Its bytes may arrive apart, each within the escape
// time-out of the one before.
std::optional<Key> TerminalConsole::next_key() {
    while (true) {
        if (!unfed_ && !read_byte(decoder_.pending() ? ESCAPE_TIMEOUT_MS : -1)) {
            if (auto key = decoder_.finish()) return key;
            if (end_of_input_) return std::nullopt;
            continue;
        }
        const KeyDecoder::Step step = decoder_.feed(*unfed_);
        if (step.byte_used) unfed_.reset();
        if (step.key) return step.key;
    }
}

// The next key the user typed, where the terminal's interrupt character is
// a key (no controlling terminal): that one is the break, and the suspend
// character is passed over.
std::optional<Key> TerminalConsole::next_typed_key() {
    while (true) {
        const std::optional<Key> key = next_key();
        if (!key || controlling_terminal != 0 || key->extended || key->paste != Paste::none) return key;
        if (interrupt_ != 0 && key->code() == interrupt_) act_on_break();
        if (suspend_ == 0 || key->code() != suspend_) return key;
    }
}

std::optional<char> TerminalConsole::read_entry_char() {
    awaiting_input_ = true;
    const std::optional<char> c =
        entry_.next_char(*this, editing_, terminal_columns(), [this] { return next_typed_key(); });
    awaiting_input_ = false;
    return c;
}

void TerminalConsole::discard_entry_line() { entry_.discard_line(); }

// A paste is one key, taken whole.
std::optional<std::uint8_t> TerminalConsole::read_key() {
    if (const auto scan_code = entry_.take_scan_code()) return scan_code;
    awaiting_input_ = true;
    const std::optional<Key> key = next_typed_key();
    if (key && key->paste == Paste::begins) {
        for (auto part = next_key(); part && part->paste != Paste::ends; part = next_key()) {
        }
    }
    awaiting_input_ = false;
    return entry_.key_code(key);
}

}  // namespace almanac
