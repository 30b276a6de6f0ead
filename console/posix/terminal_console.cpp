// The terminal console on POSIX: standard input and output are both
// terminals.
//
// The terminal runs without canonical input and without echo for the whole
// run, so keys typed during the walk wait unechoed; line entry is the
// console's own (LineEditor), with echo and erase; escape sequences become
// extended keys. Every write is shown at once.
//
// Job control, as every reader of a terminal: Ctrl-Z gives the terminal back
// as it was found and stops the program. In the background, the program is
// stopped by the terminal (SIGTTOU) as soon as it needs it: before it writes
// anything when started there, whenever it waits for a key, and for any
// output the terminal refuses (stty tostop), whatever signal mask it
// inherited. At every continue, once it has the terminal again, the console
// reads the terminal's settings and width afresh and puts its mode on it
// again. After a stop it can tell (its own, or one that took its mode off
// the terminal), it writes again what the dialogue waits under and the
// entry, or else the screen line it was on (Redraw); a resize writes the
// entry again, and so does each edit while the entry reaches the margin,
// which a backspace cannot go back across. A terminal that hangs up ends
// the program: the end of input while it waits for a key, failed output
// while it writes; as SIGHUP does, unless SIGHUP is ignored.
// A break in the background ends the program without touching the terminal
// but for the settings: every ending gives the user's back, from the
// background too where the terminal is still in the console's mode (a shell
// may take it over before the console has given it back, and leave it so).
// When the terminal is not the program's controlling terminal, its interrupt
// character is read as a key and acts as the break, and its suspend
// character is ignored.

#include "console/terminal_console.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/ending.hpp"
#include "console/keys.hpp"
#include "console/line_editor.hpp"
#include "console/line_entry.hpp"
#include "console/posix/io.hpp"
#include "console/redraw.hpp"

namespace almanac {
namespace {

// The fields of the terminal's settings the console's mode sets: the local
// flags in the mask, and the minimum count and time of a read.
struct ModeFields {
    tcflag_t local_flags;
    cc_t minimum;
    cc_t time;

    friend bool operator==(const ModeFields&, const ModeFields&) = default;
};

// What the console restores at every way out: the user's values of the
// fields its mode sets, put on top of whatever the terminal has then.
struct OwnedModes {
    tcflag_t mask;   // the local flags the console's mode turns off
    ModeFields user;
};

constexpr int ESCAPE_TIMEOUT_MS = 100;  // a key's bytes further apart than this are two keys
constexpr tcflag_t MODE_FLAGS = ICANON | ECHO | IEXTEN;
// The console's mode: the flags in the mask off, reads that return each byte.
constexpr ModeFields RAW_MODE{0, 1, 0};

// Whether the terminal named by TERM empties a line with ESC [ K: every
// terminal but one that says it is dumb, or says nothing.
bool has_erase_in_line() {
    const char* const name = std::getenv("TERM");
    return name != nullptr && *name != '\0' && std::strcmp(name, "dumb") != 0;
}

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

// Puts the user's values of the console's fields back on the terminal as it
// is now: always while the terminal is the program's; from the background
// only while the fields are still the console's mode (a job-control shell
// may take the terminal before the console can give it back, and then puts
// its own settings on it, or none). False where the terminal is left as it is.
// The caller blocks SIGTTOU, so that the calls never stop the program.
bool restore_user_fields(const OwnedModes& modes) {
    termios now{};
    if (::tcgetattr(STDIN_FILENO, &now) != 0) return true;  // no terminal to give back
    if (!terminal_is_ours() && fields_of(now, modes.mask) != RAW_MODE) return false;
    const termios restored = with_fields(now, modes.user, modes.mask);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &restored);
    return true;
}

// Every signal is blocked here, SIGTTOU too. Installed with SA_RESETHAND: the
// raise is delivered, with the default action, as soon as the handler
// returns (a fault, by its instruction faulting again).
extern "C" void on_ending_signal(int signal_number) {
    if (raw_mode_active != 0 && owned_modes != nullptr) static_cast<void>(restore_user_fields(*owned_modes));
    raw_mode_active = 0;
    if (::raise(signal_number) != 0) ::_exit(128 + signal_number);
}

}  // namespace

struct TerminalConsole::Platform {
    Platform();

    // Signals are acted on in the console's show_output and, while the
    // program waits stopped for the terminal, in wait_for_terminal.
    void act_on_signals();
    [[noreturn]] void act_on_break();
    bool stop(int signal_number);
    void resume();
    void resize();
    void prepare_redraw(bool whole);
    LineEmptying emptying() const { return {columns_, erase_in_line_}; }
    // Waits stopped until the program has the terminal; false if it never can.
    bool wait_for_terminal();

    // Terminal modes. read_settings takes everything the console uses of the
    // terminal's settings; true if it found the console's mode kept.
    bool read_settings();
    void enter_raw_mode() const;
    void leave_raw_mode();
    bool apply(ModeFields fields) const;

    posix::WriteOutcome put_out(std::string_view text) const;

    // Input.
    // The dialogue begins to wait: a redraw owed since it last wrote is made.
    void begin_wait();
    bool read_byte(int timeout_ms);
    void hang_up();
    std::optional<Key> next_key();
    std::optional<Key> next_typed_key();

    // Left to the zero of static storage: no page of them is touched before
    // it is used.
    std::array<char, Console::MIN_OUTPUT> output_buffer_;
    std::array<char, 65536> alternate_stack_;

    OwnedModes modes_{};
    EditingCharacters editing_{};
    cc_t interrupt_ = 0;  // read as keys where the terminal is not controlling
    cc_t suspend_ = 0;
    int columns_ = SCREEN_WIDTH;    // the terminal's width
    bool bare_line_feeds_ = false;  // the terminal puts no carriage return before a line feed
    bool erase_in_line_ = false;    // the terminal empties a line with ESC [ K

    bool settings_read_ = false;
    bool resume_owed_ = false;     // continued, not yet with the terminal again
    bool stopped_itself_ = false;  // the continue follows the console's own stop

    Redraw redraw_;

    std::optional<std::uint8_t> pending_byte_;  // read, not yet taken by the decoder
    bool end_of_input_ = false;
    KeyDecoder decoder_;
    LineEntry entry_;

    TerminalConsole console{*this, output_buffer_, true, posix::attention};
};

// ---------------------------------------------------------------------------
// Life cycle.

bool TerminalConsole::usable() {
    termios settings{};
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1 &&
           ::tcgetattr(STDIN_FILENO, &settings) == 0;
}

TerminalConsole& TerminalConsole::open() {
    static Platform platform;
    return platform.console;
}

TerminalConsole::Platform::Platform() {
    controlling_terminal = ::tcgetsid(STDIN_FILENO) == ::getsid(0) ? 1 : 0;
    // Without a controlling terminal the interrupt character comes as a key.
    modes_.mask = MODE_FLAGS | (controlling_terminal != 0 ? 0 : ISIG);
    owned_modes = &modes_;
    // The widths of the characters echoed are the user's locale's.
    static_cast<void>(std::setlocale(LC_CTYPE, ""));
    posix::catch_ending_signals(on_ending_signal, alternate_stack_);
    posix::catch_break();
    posix::catch_job_control();
    posix::catch_resize();
    erase_in_line_ = has_erase_in_line();
    // Started in the background, the program waits stopped here, before it
    // writes anything; a terminal it can never have ends it as a hangup,
    // with nothing written.
    if (!wait_for_terminal()) {
        posix::end_by_hangup();
        throw ProgramExit{0};
    }
    if (!settings_read_) read_settings();
    enter_raw_mode();
}

TerminalConsole::~TerminalConsole() { platform_.leave_raw_mode(); }

// ---------------------------------------------------------------------------
// Output: every write is shown at once.

// While the dialogue waits, a write is an edit's echo; on an entry that
// reaches the margin the whole entry is written again instead.
void TerminalConsole::after_write() {
    Platform& p = platform_;
    p.redraw_.after_write();
    if (p.redraw_.entry_reaches_margin(p.entry_, p.emptying())) p.prepare_redraw(false);
    show_output();
}

// What the terminal has taken of the output goes into the record of what
// it shows; a redraw is not in it, as it writes again what the record holds.
void TerminalConsole::show_output() {
    Platform& p = platform_;
    while (true) {
        const bool redrawing = !p.redraw_.pending().empty();
        const std::string_view next = redrawing ? p.redraw_.pending() : output();
        if (!next.empty()) {
            const posix::WriteOutcome outcome = p.put_out(next);
            if (redrawing) {
                p.redraw_.wrote(outcome.written);
            } else {
                p.redraw_.taken(output().substr(0, outcome.written));
                drop_output(outcome.written);
            }
            if (outcome.error != 0) {
                // A terminal's output fails when it hangs up.
                p.leave_raw_mode();
                posix::end_by_hangup();
                posix::end_by_failed_output(outcome.error, static_cast<std::uint16_t>(__LINE__));
            }
        }
        if (posix::attention != 0 || (p.resume_owed_ && terminal_is_ours())) {
            p.act_on_signals();
        } else if (p.redraw_.pending().empty() && output().empty()) {
            return;
        }
    }
}

// Where the terminal's output processing does not put a carriage return
// before each line feed (stty -onlcr, -opost), the console writes both.
// A carriage return written without its line feed is written again with it
// at the next try, which shows the same.
posix::WriteOutcome TerminalConsole::Platform::put_out(std::string_view text) const {
    if (!bare_line_feeds_) return posix::write_out(STDOUT_FILENO, text);
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t feed = std::min(text.find('\n', done), text.size());
        if (feed > done) {
            const posix::WriteOutcome part = posix::write_out(STDOUT_FILENO, text.substr(done, feed - done));
            done += part.written;
            if (part.error != 0 || done < feed) return {done, part.error};
        }
        if (feed == text.size()) break;
        const posix::WriteOutcome line_end = posix::write_out(STDOUT_FILENO, "\r\n");
        if (line_end.written < 2) return {done, line_end.error};
        ++done;
    }
    return {done, 0};
}

// ---------------------------------------------------------------------------
// Signals, acted on here alone; nothing here writes or reads.

// Every continue calls for a resume, whether the console saw the stop or not
// (SIGSTOP; a shell that leaves the terminal in the console's mode): the
// terminal's settings may have changed in every way meanwhile.
void TerminalConsole::Platform::act_on_signals() {
    const posix::PendingSignals pending = posix::take_pending_signals();
    if (pending.break_key) act_on_break();
    if (pending.stop != 0 && stop(pending.stop)) stopped_itself_ = true;
    if (stopped_itself_ || pending.continued) resume_owed_ = true;
    if (pending.resized) resize();
    if (resume_owed_) resume();
}

// Discards waiting keys and unwritten output, writes "^C" and a line break
// at once, and ends the program. In the background the terminal is the
// foreground's: its keys and its screen are left alone. (From there the
// terminal refuses the flush anyway: SIGTTOU is caught.)
void TerminalConsole::Platform::act_on_break() {
    console.drop_output(console.output().size());
    if (!terminal_is_ours()) throw ProgramExit{BREAK_STATUS};
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    posix::end_by_break(bare_line_feeds_ ? "^C\r\n" : "^C\n");
}

// Gives the terminal back as it was found and stops; true if the program
// was stopped and has been continued. Where the stop does not happen (no job
// control), the console's mode comes back at once.
bool TerminalConsole::Platform::stop(int signal_number) {
    const bool was_raw = raw_mode_active != 0;
    if (signal_number == SIGTSTP) leave_raw_mode();
    if (posix::stop_by_default(signal_number)) return true;
    if (was_raw && raw_mode_active == 0) enter_raw_mode();
    return false;
}

// After a continue, once the program has the terminal again: the settings
// as they are now and the console's mode; and what the dialogue waits under
// written again after a stop the console can tell: one it stopped in
// itself, or one that took its mode off the terminal. A continue that
// follows no stop, or a SIGSTOP that left the terminal as it was, writes
// nothing.
void TerminalConsole::Platform::resume() {
    if (!terminal_is_ours()) return;
    resume_owed_ = false;
    const bool mode_kept = read_settings();
    enter_raw_mode();
    if (stopped_itself_ || !mode_kept) prepare_redraw(true);
    stopped_itself_ = false;
}

// The terminal has a new width: the entry, if one is shown, may take all
// of it but the last column, and is written again on its line, which a
// terminal that empties lines by escape sequences is taken to have
// reflowed to the new width, as tmux, VTE and xterm.js do. (On one that
// cuts its lines instead, as xterm does, as many rows above the entry's
// as the reflow would have added are emptied.)
void TerminalConsole::Platform::resize() {
    columns_ = terminal_columns();
    if (!entry_.shown()) return;
    entry_.adapt(editing_, columns_);
    redraw_.reflowed(entry_, emptying());
    prepare_redraw(false);
}

bool TerminalConsole::Platform::wait_for_terminal() {
    while (!terminal_is_ours()) {
        if (posix::stop_until_foreground() == posix::Foreground::lost) return false;
        stopped_itself_ = true;
        act_on_signals();
    }
    return true;
}

// What the dialogue waits under and the entry (Redraw), written ahead of
// the rest of the output; only the cursor's line after a resize or an edit.
void TerminalConsole::Platform::prepare_redraw(bool whole) {
    if (redraw_.prepare(whole, entry_, console.output(), emptying())) {
        console.drop_output(console.output().size());
    }
}

// ---------------------------------------------------------------------------
// Terminal modes. Changes take effect at once (TCSANOW): TCSAFLUSH would
// throw away type-ahead.

// Everything the console takes from the terminal, as it is now: its width,
// its editing, interrupt and suspend characters, its output processing, and
// the user's values of the fields the console sets. Those are the ones
// found, whatever they look like, once the console has given the terminal
// back; found while the console's mode was still up (a stop it could not
// see), fields that are the console's own are the console's, left there or
// given back by a shell that restores a job's mode on fg, and the user's
// stay as they were. True if the console's mode was found so, up and
// untouched (or nothing could be read).
bool TerminalConsole::Platform::read_settings() {
    columns_ = terminal_columns();
    termios now{};
    if (::tcgetattr(STDIN_FILENO, &now) != 0) return true;
    const ModeFields found = fields_of(now, modes_.mask);
    const bool mode_kept = settings_read_ && raw_mode_active != 0 && found == RAW_MODE;
    if (!mode_kept) modes_.user = found;
    settings_read_ = true;
    editing_ = {now.c_cc[VERASE], now.c_cc[VWERASE], now.c_cc[VKILL]};
    interrupt_ = now.c_cc[VINTR];
    suspend_ = now.c_cc[VSUSP];
    bare_line_feeds_ = (now.c_oflag & OPOST) == 0 || (now.c_oflag & ONLCR) == 0;
    entry_.adapt(editing_, columns_);
    return mode_kept;
}

// The flag goes up first: a signal that comes between the two then restores
// settings that are still the user's, which does no harm.
void TerminalConsole::Platform::enter_raw_mode() const {
    if (!terminal_is_ours()) return;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    raw_mode_active = 1;
    if (!apply(RAW_MODE)) raw_mode_active = 0;
}

// Safe to do twice. The mode stays the console's own, to be given back
// later, where the terminal is in the background's hands with settings
// that a shell has put on it.
void TerminalConsole::Platform::leave_raw_mode() {
    if (raw_mode_active == 0) return;
    if (posix::with_signal_blocked(SIGTTOU, [this] { return restore_user_fields(modes_); })) raw_mode_active = 0;
}

// Puts the fields on top of the terminal's settings as they are now, so that
// every other field stays as whoever set it last left it; with SIGTTOU
// blocked, so that it never stops the program.
bool TerminalConsole::Platform::apply(ModeFields fields) const {
    return posix::with_signal_blocked(SIGTTOU, [&] {
        termios now{};
        if (::tcgetattr(STDIN_FILENO, &now) != 0) return false;
        const termios changed = with_fields(now, fields, modes_.mask);
        return ::tcsetattr(STDIN_FILENO, TCSANOW, &changed) == 0;
    });
}

// ---------------------------------------------------------------------------
// Input. The terminal is read a byte at a time, so that keys typed beyond
// the last one the program takes are left for the shell.

// Waits up to timeout_ms (-1: for ever) for the next byte; false on time-out
// or at the end of input. Signals are acted on before every wait and after
// every read.
bool TerminalConsole::Platform::read_byte(int timeout_ms) {
    while (!end_of_input_) {
        console.show_output();
        // In the background the terminal's input is the foreground's: the
        // program waits stopped until it has the terminal, as fg gives it.
        if (!terminal_is_ours()) {
            if (!wait_for_terminal()) hang_up();
            continue;
        }
        const int ready = posix::wait_for(STDIN_FILENO, POLLIN, timeout_ms);
        if (ready == 0) return false;
        if (ready < 0) {
            if (errno == EINTR) continue;
            end_by_failed_input(console, static_cast<std::uint16_t>(__LINE__));
        }
        std::uint8_t byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        const int error = errno;
        console.show_output();
        if (got > 0) {
            pending_byte_ = byte;
            return true;
        }
        // A read from the background fails too (SIGTTIN ignored or blocked):
        // then the wait for the terminal comes first.
        if ((got == 0 || error == EIO) && terminal_is_ours()) {
            hang_up();
        } else if (got == 0 || error == EIO) {
            continue;
        } else if (error != EINTR && error != EAGAIN) {
            end_by_failed_input(console, static_cast<std::uint16_t>(__LINE__));
        }
    }
    return false;
}

// The end of input: with SIGHUP at its default, the program ends by it.
void TerminalConsole::Platform::hang_up() {
    leave_raw_mode();
    posix::end_by_hangup();
    end_of_input_ = true;
}

// The next whole key. Its bytes may arrive apart, each within the escape
// time-out of the one before.
std::optional<Key> TerminalConsole::Platform::next_key() {
    while (true) {
        if (!pending_byte_ && !read_byte(decoder_.pending() ? ESCAPE_TIMEOUT_MS : -1)) {
            if (auto key = decoder_.finish()) return key;
            if (end_of_input_) return std::nullopt;
            continue;
        }
        const KeyDecoder::Step step = decoder_.feed(*pending_byte_);
        if (step.byte_used) pending_byte_.reset();
        if (step.key) return step.key;
    }
}

// The next key the user typed, where the terminal's interrupt character is
// a key (no controlling terminal): that one is the break, and the suspend
// character is passed over.
std::optional<Key> TerminalConsole::Platform::next_typed_key() {
    while (true) {
        const std::optional<Key> key = next_key();
        if (!key || controlling_terminal != 0 || key->extended || key->paste != Paste::none) return key;
        if (interrupt_ != 0 && key->code() == interrupt_) act_on_break();
        if (suspend_ == 0 || key->code() != suspend_) return key;
    }
}

void TerminalConsole::Platform::begin_wait() {
    if (redraw_.begin_wait()) prepare_redraw(true);
}

std::optional<char> TerminalConsole::read_entry_char() {
    Platform& p = platform_;
    p.begin_wait();
    const std::optional<char> c = p.entry_.next_char(*this, p.editing_, p.columns_, [&p] { return p.next_typed_key(); });
    p.redraw_.end_wait();
    return c;
}

void TerminalConsole::discard_entry_line() { platform_.entry_.discard_line(); }

// A paste is one key, taken whole.
std::optional<std::uint8_t> TerminalConsole::read_key() {
    Platform& p = platform_;
    if (const auto scan_code = p.entry_.take_scan_code()) return scan_code;
    p.begin_wait();
    const std::optional<Key> key = p.next_typed_key();
    if (key && key->paste == Paste::begins) {
        for (auto part = p.next_key(); part && part->paste != Paste::ends; part = p.next_key()) {
        }
    }
    p.redraw_.end_wait();
    return p.entry_.key_code(key);
}

}  // namespace almanac
