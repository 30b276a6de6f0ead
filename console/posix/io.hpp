// The POSIX plumbing the terminal console and the stream console share: the
// flags the signal handlers raise, waits that no signal slips past, writes
// that wait while the output takes no more, and the program's ways out.
//
// Handlers only raise flags; each console takes them in one place and acts
// on them there.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "console/exit_status.hpp"

namespace almanac::posix {

// Up when any of the flags below is: the one a console looks at after a write.
extern volatile std::sig_atomic_t attention;

// The signals that came since the last look.
struct PendingSignals {
    bool break_key;   // SIGINT
    bool break_typed; // the SIGINT came from a terminal's interrupt character
    int stop;         // SIGTSTP, SIGTTIN or SIGTTOU; 0 for none
    bool continued;   // SIGCONT
    bool resized;     // SIGWINCH
};
// Takes the pending signals, lowering their flags.
PendingSignals take_pending_signals();

// SIGINT raises the break flag, and notes whether the kernel sent it for a
// terminal's interrupt character rather than a process with kill.
void catch_break();
// SIGWINCH raises the resize flag.
void catch_resize();
// SIGTSTP, SIGTTIN and SIGTTOU raise the stop flag, SIGCONT the continue flag
// (even where it was ignored at the start: a continue must cut short the call
// a stop interrupted, never let it restart).
void catch_job_control();
// Every signal whose default action ends the process and that can be caught,
// but SIGINT, goes to the handler, on the alternate stack given and with every
// signal blocked (SIGTTOU too, so that the handler's terminal calls never stop
// the program); the handler runs once, then the signal's default action.
void catch_ending_signals(void (*handler)(int), std::span<char> alternate_stack);
void set_default_action(int signal_number);
// What came of asking the terminal for the foreground.
enum class Foreground : std::uint8_t {
    asked,  // the program has the terminal, or was stopped until a signal came
    lost,   // the terminal hung up, or the program can never have it (an
            // orphaned process group in the background)
};
// Waits stopped while the program is in the terminal's background, as any
// reader of a terminal does: there the terminal stops it with SIGTTOU (at
// its default action here, and unblocked, SIGTTIN too, whatever mask the
// program inherited: a blocked SIGTTOU would let the call pass) until a
// signal comes, SIGCONT or another. The call that asks carries no settings,
// so nothing from before the stop is written after it.
Foreground stop_until_foreground();
// Stops the program as the stop signal's default action would, where that
// still applies: Ctrl-Z's always, the terminal's (SIGTTIN, SIGTTOU) only while
// the program is in the background. True if it was stopped and has been
// continued; false if the stop did not happen (in the foreground by now, or
// no job control: an orphaned process group).
bool stop_by_default(int signal_number);

// Runs the call with the signals blocked (SIG_BLOCK) or unblocked
// (SIG_UNBLOCK), then puts the mask back; returns what the call returns.
template <class Call>
auto with_signals_masked(int how, std::initializer_list<int> signal_numbers, Call call) {
    sigset_t changed;
    sigemptyset(&changed);
    for (const int s : signal_numbers) sigaddset(&changed, s);
    sigset_t before;
    ::sigprocmask(how, &changed, &before);
    const auto result = call();
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return result;
}
template <class Call>
auto with_signal_blocked(int signal_number, Call call) {
    return with_signals_masked(SIG_BLOCK, {signal_number}, call);
}

// Waits up to timeout_ms (-1: for ever) until the descriptor is ready for the
// events (a descriptor of -1: a pause). Returns 1 when it is, 0 on time-out,
// -1 with errno EINTR when a flag is up (then nothing is waited for), -1 with
// another errno on failure.
int wait_for(int descriptor, short events, int timeout_ms);

// Writes text, waiting while the descriptor takes no more; stops early when
// a flag goes up. How much it wrote, and errno on failure (0: none).
struct WriteOutcome {
    std::size_t written;
    int error;
};
WriteOutcome write_out(int descriptor, std::string_view text);

// The break: writes the report to standard output, giving up after a second
// when it takes nothing or at the first signal that cuts the write short,
// and ends the program with status 255.
[[noreturn]] void end_by_break(std::string_view report);

// The terminal hung up (the end of its input, a failed read or write) or can
// never be had again. With SIGHUP not ignored, the program ends as the
// hangup's SIGHUP ends it: the signal is raised, and its handler gives the
// terminal back first. With SIGHUP ignored it returns, and the caller ends
// as that case asks.
void end_by_hangup();

// Standard output failed: a reader that has gone ends the program as
// quietly as SIGPIPE does; any other failure is run-time error 101
// (end_by_output_error).
[[noreturn]] void end_by_failed_output(int error, std::uint16_t site);

}  // namespace almanac::posix
