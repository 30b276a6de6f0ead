#include "console/posix/io.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>

#include "console/console.hpp"
#include "console/ending.hpp"

namespace almanac::posix {

volatile std::sig_atomic_t attention = 0;

namespace {

constexpr int BREAK_REPORT_TIMEOUT_MS = 1000;

volatile std::sig_atomic_t break_pending = 0;
volatile std::sig_atomic_t break_typed = 0;
volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t stop_pending = 0;  // the stop signal's number
volatile std::sig_atomic_t continue_pending = 0;

// The kernel sends a terminal's signals as SI_KERNEL; kill sends SI_USER.
extern "C" void on_break(int /*signal*/, siginfo_t* info, void* /*context*/) {
    if (info != nullptr && info->si_code == SI_KERNEL) break_typed = 1;
    break_pending = 1;
    attention = 1;
}
extern "C" void on_resize(int /*signal*/) {
    resize_pending = 1;
    attention = 1;
}
extern "C" void on_stop(int signal_number) {
    stop_pending = signal_number;
    attention = 1;
}
extern "C" void on_continue(int /*signal*/) {
    continue_pending = 1;
    attention = 1;
}

constexpr std::array STOP_SIGNALS = {SIGTSTP, SIGTTIN, SIGTTOU};

// The signals whose handlers raise flags; blocked but while a wait waits, so
// that none comes between a look at the flags and the wait.
sigset_t flagged_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH}) sigaddset(&set, s);
    return set;
}

// Installs the handler unless the signal was ignored when the program started
// (as in a background job of a non-interactive shell).
void catch_signal(int signal_number, void (*handler)(int), int flags, const sigset_t& mask) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    action.sa_flags = flags;  // no SA_RESTART: a signal interrupts a blocked read or write
    ::sigaction(signal_number, &action, nullptr);
}

void catch_flagged(int signal_number, void (*handler)(int)) {
    sigset_t none;
    sigemptyset(&none);
    catch_signal(signal_number, handler, 0, none);
}

// Whether the default action of the signal ends the process (a stop, a
// continue or nothing does not); SIGKILL cannot be caught.
bool ends_by_default(int signal_number) {
    switch (signal_number) {
        case SIGCHLD: case SIGCONT: case SIGSTOP: case SIGTSTP: case SIGTTIN: case SIGTTOU:
        case SIGURG: case SIGWINCH: case SIGKILL:
            return false;
        default: return true;
    }
}

}  // namespace

PendingSignals take_pending_signals() {
    attention = 0;
    PendingSignals pending{break_pending != 0, break_typed != 0, stop_pending, continue_pending != 0,
                           resize_pending != 0};
    if (pending.break_key) {
        break_pending = 0;
        break_typed = 0;
    }
    if (pending.stop != 0) stop_pending = 0;
    if (pending.continued) continue_pending = 0;
    if (pending.resized) resize_pending = 0;
    return pending;
}

void catch_break() {
    struct sigaction previous {};
    if (::sigaction(SIGINT, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_sigaction = on_break;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;  // no SA_RESTART, as for every flagged signal
    ::sigaction(SIGINT, &action, nullptr);
}

void catch_resize() { catch_flagged(SIGWINCH, on_resize); }

void catch_job_control() {
    for (const int s : STOP_SIGNALS) catch_flagged(s, on_stop);
    struct sigaction action {};
    action.sa_handler = on_continue;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCONT, &action, nullptr);
}

void catch_ending_signals(void (*handler)(int), std::span<char> alternate_stack) {
    stack_t stack{};
    stack.ss_sp = alternate_stack.data();
    stack.ss_size = alternate_stack.size();
    const bool on_own_stack = ::sigaltstack(&stack, nullptr) == 0;
    sigset_t all;
    sigfillset(&all);
    const int flags = static_cast<int>(SA_RESETHAND) | (on_own_stack ? SA_ONSTACK : 0);
    // The real-time signals end the process by default too.
    for (int s = 1; s <= SIGRTMAX; ++s) {
        if (s != SIGINT && ends_by_default(s)) catch_signal(s, handler, flags, all);
    }
}

void set_default_action(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

// tcdrain is a call the terminal refuses to a background process group:
// with SIGTTOU at its default action the refusal stops the program, and a
// signal caught meanwhile (SIGCONT, SIGINT) makes it return EINTR once the
// program runs again. In the foreground it waits only for the output to
// drain; from a hung-up terminal, or from an orphaned process group, it
// fails.
Foreground stop_until_foreground() {
    set_default_action(SIGTTOU);
    const int error = with_signals_masked(SIG_UNBLOCK, {SIGTTOU, SIGTTIN},
                                          [] { return ::tcdrain(STDIN_FILENO) == 0 ? 0 : errno; });
    catch_flagged(SIGTTOU, on_stop);
    return error == 0 || error == EINTR ? Foreground::asked : Foreground::lost;
}

// SIGCONT stays blocked over the stop, so that it is still pending after it:
// the sign that the stop happened. Its handler then runs as it is unblocked.
bool stop_by_default(int signal_number) {
    return with_signal_blocked(SIGCONT, [signal_number] {
        if (signal_number == SIGTSTP) {
            set_default_action(SIGTSTP);
            static_cast<void>(::raise(SIGTSTP));  // stops here until SIGCONT
            catch_flagged(SIGTSTP, on_stop);
        } else {
            // The terminal's own stop, only while the program is still in
            // the background.
            static_cast<void>(stop_until_foreground());
        }
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        return sigismember(&pending, SIGCONT) == 1;
    });
}

int wait_for(int descriptor, short events, int timeout_ms) {
    const sigset_t flagged = flagged_signals();
    sigset_t unblocked;
    ::sigprocmask(SIG_BLOCK, &flagged, &unblocked);
    int ready = -1;
    int error = EINTR;
    if (attention == 0) {
        pollfd fd{descriptor, events, 0};
        const timespec timeout{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000};
        ready = ::ppoll(&fd, 1, timeout_ms < 0 ? nullptr : &timeout, &unblocked);
        error = errno;
        if (ready > 0) ready = 1;
    }
    ::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    errno = error;
    return ready;
}

WriteOutcome write_out(int descriptor, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size() && attention == 0) {
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (wait_for(descriptor, POLLOUT, -1) < 0 && errno != EINTR) return {done, errno};
        } else if (written == 0 || errno != EINTR) {
            return {done, written < 0 ? errno : EIO};
        }
    }
    return {done, 0};
}

void end_by_break(std::string_view report) {
    while (!report.empty()) {
        pollfd output{STDOUT_FILENO, POLLOUT, 0};
        if (::poll(&output, 1, BREAK_REPORT_TIMEOUT_MS) <= 0) break;
        const ssize_t written = ::write(STDOUT_FILENO, report.data(), report.size());
        // A signal that cuts the write short (SIGTTOU from a terminal whose
        // output is not the program's) ends it: the program is on its way out.
        if (written < 0 && errno == EAGAIN) continue;
        if (written <= 0) break;
        report.remove_prefix(static_cast<std::size_t>(written));
    }
    throw ProgramExit{BREAK_STATUS};
}

void end_by_hangup() {
    struct sigaction now {};
    if (::sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;
    with_signals_masked(SIG_UNBLOCK, {SIGHUP}, [] { return ::raise(SIGHUP); });
    throw ProgramExit{128 + SIGHUP};  // only where the signal could not end the program
}

void end_by_failed_output(int error, std::uint16_t site) {
    if (error == EPIPE) {
        // The reader has gone (almanac | head): end as quietly as SIGPIPE does.
        set_default_action(SIGPIPE);
        static_cast<void>(::raise(SIGPIPE));  // ends the program unless SIGPIPE is blocked
        static_assert(CLOSED_PIPE_STATUS == 128 + SIGPIPE);
        throw ProgramExit{CLOSED_PIPE_STATUS};
    }
    end_by_output_error(site);
}

}  // namespace almanac::posix

namespace almanac {

void write_standard_error(std::string_view text) {
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace almanac
