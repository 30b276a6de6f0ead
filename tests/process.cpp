#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace almanac::testing_support {
namespace {

// The child's environment: the test's own, LC_ALL set to the locale and
// TERM to the terminal's name where one is given, and the padding variable
// where the limits ask for one. Made before the fork, so that the child only
// execs.
class ChildEnvironment {
public:
    // Kept entries are borrowed from environ and added ones point into the member strings, so each
    // string is finished before its data() is taken, and the object must stay in place until
    // execve.
    explicit ChildEnvironment(std::size_t padding, const char* locale = nullptr, const char* term = nullptr) {
        // The compared lengths include the equals sign, so TERM= does not also drop TERMINFO=. Old
        // entries are removed because a second one of the same name could hide the new value.
        const auto replaced = [&](const char* variable) {
            return (locale != nullptr && std::strncmp(variable, "LC_ALL=", 7) == 0) ||
                   (term != nullptr && std::strncmp(variable, "TERM=", 5) == 0);
        };
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (!replaced(*variable)) pointers_.push_back(*variable);
        }
        if (locale != nullptr) {
            locale_ = std::string("LC_ALL=") + locale;
            pointers_.push_back(locale_.data());
        }
        if (term != nullptr) {
            term_ = std::string("TERM=") + term;
            pointers_.push_back(term_.data());
        }
        if (padding != 0) {
            padding_ = "ALMANAC_TEST_PADDING=" + std::string(padding, 'x');
            pointers_.push_back(padding_.data());
        }
        pointers_.push_back(nullptr);
    }
    char* const* pointers() const { return pointers_.data(); }

private:
    std::string locale_;
    std::string term_;
    std::string padding_;
    std::vector<char*> pointers_;
};

// Runs in the forked child and does not return. Limits and personality are set here because they
// survive execve and leave the test process untouched.
[[noreturn]] void exec_program(ChildLimits limits, const ChildEnvironment& environment) {
    // The program starts with the three standard descriptors alone, as from
    // a shell.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) ::close(fd);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // Setting the hard limit along with the soft one keeps an unprivileged program from raising it
    // again.
    if (limits.open_files != 0) {
        const rlimit files{limits.open_files, limits.open_files};
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (limits.stack_bytes != 0) {
        const rlimit stack{limits.stack_bytes, limits.stack_bytes};
        ::setrlimit(RLIMIT_STACK, &stack);
    }
    if (limits.fixed_stack) {
        // The argument 0xffffffff only queries the current personality, so the flag is added to
        // what is already set.
        const int current = ::personality(0xffffffff);
        if (current != -1) ::personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE);
    }
    // execve takes pointers to non-const characters, hence the writable copy. Should it return,
    // _exit(127) ends the child without flushing stdio buffers copied from the test.
    char program[] = ALMANAC_BINARY;
    char* const arguments[] = {program, nullptr};
    ::execve(ALMANAC_BINARY, arguments, environment.pointers());
    ::_exit(127);
}

// A program starts with every signal at its default action and none
// blocked, as from a shell, whatever the test process has set for itself
// (run_with_input ignores SIGPIPE).
void default_signals() {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number != SIGKILL && signal_number != SIGSTOP) ::signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The failing call has to be the last one made before this, since the message is taken from errno.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

pid_t start_program(const int (&standard)[3], std::initializer_list<int> close_in_child,
                    bool ignore_sigpipe, ChildLimits limits) {
    const ChildEnvironment environment(limits.environment_padding);
    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        default_signals();
        if (ignore_sigpipe) ::signal(SIGPIPE, SIG_IGN);
        for (int fd = 0; fd < 3; ++fd) {
            if (standard[fd] >= 0) ::dup2(standard[fd], fd);
        }
        for (const int fd : close_in_child) ::close(fd);
        exec_program(limits, environment);
    }
    return child;
}

PipedProgram start_on_pipes() {
    int in[2], out[2];
    check(::pipe(in) == 0 && ::pipe(out) == 0, "pipe");
    // Standard error is left as the test's own. The parent then closes the child's two ends,
    // because a write end kept open here would hide the end of the program's output.
    const pid_t child = start_program({in[0], out[1], -1}, {in[0], in[1], out[0], out[1]});
    ::close(in[0]);
    ::close(out[1]);
    return {child, in[1], out[0]};
}

StreamRun run_with_input(const std::string& input, const char* output_path, ChildLimits limits) {
    int in[2], out[2], err[2];
    check(::pipe(in) == 0 && ::pipe(out) == 0 && ::pipe(err) == 0, "pipe");
    const int output = output_path != nullptr ? ::open(output_path, O_WRONLY) : out[1];
    const pid_t child =
        start_program({in[0], output, err[1]}, {in[0], in[1], out[0], out[1], err[0], err[1]}, false,
                      limits);
    // When output goes to a file, out[1] is a separate descriptor that is closed below as well.
    // The output pipe then has no writer, reads as ended at once, and run.output stays empty.
    if (output != out[1]) ::close(output);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::signal(SIGPIPE, SIG_IGN);

    StreamRun run{0, {}, {}};
    std::size_t sent = 0;
    int to_child = in[1];
    if (input.empty()) {
        ::close(to_child);
        to_child = -1;
    }
    bool out_open = true, err_open = true;
    // The loop ends when both output pipes have ended, not when the input is sent, so text written
    // after the last input byte is still collected.
    while (out_open || err_open) {
        // The input pipe comes last so that it can be dropped by passing poll a count of 2.
        pollfd fds[3] = {{out[0], static_cast<short>(out_open ? POLLIN : 0), 0},
                         {err[0], static_cast<short>(err_open ? POLLIN : 0), 0},
                         {to_child, POLLOUT, 0}};
        ::poll(fds, to_child >= 0 ? 3 : 2, -1);
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                (i == 0 ? out_open : err_open) = false;
            } else {
                (i == 0 ? run.output : run.errors).append(buffer, static_cast<std::size_t>(got));
            }
        }
        if (to_child >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t put = ::write(to_child, input.data() + sent, input.size() - sent);
            if (put > 0) sent += static_cast<std::size_t>(put);
            // A program that exits early makes the write fail with EPIPE, as SIGPIPE is ignored;
            // sending then just stops. Closing the pipe is also what gives the program its end of
            // input.
            if (put < 0 || sent == input.size()) {
                ::close(to_child);
                to_child = -1;
            }
        }
    }
    if (to_child >= 0) ::close(to_child);
    ::close(out[0]);
    ::close(err[0]);
    ::waitpid(child, &run.status, 0);
    return run;
}

TerminalChild start_on_terminal(const TerminalSetup& setup, const std::function<void()>& in_child) {
    winsize size{24, setup.columns, 0, 0};
    TerminalChild child{-1, -1, -1, {}};
    check(::openpty(&child.master, &child.slave, nullptr, nullptr, &size) == 0, "openpty");
    check(::tcgetattr(child.slave, &child.original) == 0, "tcgetattr");
    child.original.c_cc[VMIN] = setup.read_minimum;
    check(::tcsetattr(child.slave, TCSANOW, &child.original) == 0, "tcsetattr");
    child.pid = ::fork();
    check(child.pid >= 0, "fork");
    if (child.pid == 0) {
        default_signals();
        ::setsid();
        if (setup.controlling_terminal) ::ioctl(child.slave, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) ::dup2(child.slave, fd);
        ::close(child.master);
        ::close(child.slave);
        in_child();
        ::_exit(127);
    }
    return child;
}

TerminalRun::TerminalRun(const TerminalSetup& setup) {
    const ChildEnvironment environment(setup.limits.environment_padding, setup.locale, setup.term);
    int input[2] = {-1, -1};
    if (setup.input_on_pipe) check(::pipe(input) == 0, "pipe");
    // The callback runs after the slave has been put on descriptors 0 to 2, so its dup2 replaces
    // standard input alone. Its captured references stay valid in the forked copy.
    const TerminalChild child = start_on_terminal(setup, [&] {
        if (setup.input_on_pipe) ::dup2(input[0], 0);
        if (setup.hangup_ignored) ::signal(SIGHUP, SIG_IGN);
        exec_program(setup.limits, environment);  // closes the pipe's ends
    });
    child_ = child.pid;
    master_ = child.master;
    // Holding the slave as well lets the test read and change the settings even after the program
    // has ended.
    slave_ = child.slave;
    original_ = child.original;
    if (setup.input_on_pipe) {
        ::close(input[0]);
        input_pipe_ = input[1];
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TerminalRun::~TerminalRun() {
    // Once wait_exit has collected the child the id is -1, and kill(-1) would signal every process
    // the test is allowed to.
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
    if (input_pipe_ >= 0) ::close(input_pipe_);
}

// The master is non-blocking, so keys the terminal has no room for throw instead of waiting.
void TerminalRun::type(const std::string& keys) {
    check(::write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()), "write");
}

void TerminalRun::drain(std::chrono::milliseconds wait) {
    pollfd fd{master_, POLLIN, 0};
    // The wait covers only the first bytes; the loop then reads until the non-blocking master has
    // no more. After hang_up the descriptor is -1, which poll skips, so this becomes a plain
    // pause.
    if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(master_, buffer, sizeof buffer)) > 0) {
        screen_.append(buffer, static_cast<std::size_t>(got));
    }
}

bool TerminalRun::wait_for(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The screen holds the whole run and is tested before any reading, so waiting again for a text
    // it already ends with succeeds at once.
    const auto screen_ends_with_text = [&] {
        return screen_.size() >= text.size() &&
               screen_.compare(screen_.size() - text.size(), text.size(), text) == 0;
    };
    while (std::chrono::steady_clock::now() < deadline) {
        if (screen_ends_with_text()) return true;
        // A program that has ended writes nothing more: what it wrote is
        // read, and the answer is known without waiting out the limit.
        siginfo_t ended{};
        // WNOWAIT leaves the exit status for wait_exit. With WNOHANG a running child also yields
        // 0, so the zeroed si_pid is what tells the two apart.
        if (child_ > 0 && ::waitid(P_PID, static_cast<id_t>(child_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == child_) {
            drain(std::chrono::milliseconds(0));
            return screen_ends_with_text();
        }
        drain(std::chrono::milliseconds(20));
    }
    return false;
}

int TerminalRun::wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // Reading while waiting makes room for a program blocked on a full terminal, which could
        // not end otherwise.
        drain(std::chrono::milliseconds(10));
        if (::waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            drain(std::chrono::milliseconds(50));
            return status;
        }
    }
    // The child id is still set here, so the destructor kills and collects the program.
    throw std::runtime_error("the program did not end in time");
}

void TerminalRun::signal(int signal_number) const { ::kill(child_, signal_number); }

void TerminalRun::stop_and_continue() const {
    stop();
    resume();
}

void TerminalRun::stop() const {
    // WUNTRACED makes waitpid report the stop; without it the call would wait for the program to
    // end.
    int status = 0;
    ::kill(child_, SIGSTOP);
    ::waitpid(child_, &status, WUNTRACED);
}

void TerminalRun::resume() const {
    int status = 0;
    ::kill(child_, SIGCONT);
    ::waitpid(child_, &status, WCONTINUED);
}

void TerminalRun::shell_between_stops(const std::string& line) {
    drain(std::chrono::milliseconds(0));  // all the program wrote, and room for the line
    // The settings go back first, so the line is written under the original output processing. It
    // comes out at the master and joins the screen at a later drain.
    set_settings(original_);
    check(::write(slave_, line.data(), line.size()) == static_cast<ssize_t>(line.size()), "write");
}

// The state letter of /proc/PID/stat, after the command's closing
// parenthesis: S while the program sleeps.
bool TerminalRun::wait_until_asleep(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string path = "/proc/" + std::to_string(child_) + "/stat";
    while (std::chrono::steady_clock::now() < deadline) {
        char stat[512] = {};
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        const ssize_t got = ::read(fd, stat, sizeof stat - 1);
        ::close(fd);
        // The command name may itself contain a parenthesis, so the last one is sought: in "7 (a)
        // b) S 1" it leaves " S 1".
        const char* const end = got > 0 ? std::strrchr(stat, ')') : nullptr;
        if (end != nullptr && end[1] == ' ' && end[2] == 'S') return true;
        ::sched_yield();
    }
    return false;
}

// The voluntary_ctxt_switches line of /proc/PID/status; -1 once the
// program has gone.
long TerminalRun::sleeps() const {
    std::ifstream status("/proc/" + std::to_string(child_) + "/status");
    for (std::string line; std::getline(status, line);) {
        // Matching from the start of the line passes over nonvoluntary_ctxt_switches, and stol
        // skips the blank before the number.
        if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(line.find(':') + 1));
    }
    return -1;
}

// The caller must read sleeps() before causing the wake-up, or the new sleep may already be
// counted in sleeps_before.
bool TerminalRun::wait_until_asleep_again(long sleeps_before, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (sleeps() <= sleeps_before) {
        // A program that has gone gives -1, which keeps the loop condition true, so it is caught
        // here.
        if (sleeps() < 0 || std::chrono::steady_clock::now() >= deadline) return false;
        ::sched_yield();
    }
    // Both waits share one limit: if 45 of 60 seconds are spent, 15 remain. The clamp at zero
    // makes a spent limit return false.
    return wait_until_asleep(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero())));
}

void TerminalRun::hang_up() {
    ::close(master_);
    // Prevents the destructor from closing a number that may since belong to another file.
    master_ = -1;
}

void TerminalRun::resize(unsigned short columns) const {
    const winsize size{24, columns, 0, 0};
    check(::ioctl(master_, TIOCSWINSZ, &size) == 0, "TIOCSWINSZ");
}

void TerminalRun::set_settings(const termios& settings) const {
    // TCSANOW applies the change without waiting for pending output, which may stay unread until
    // the test drains it.
    check(::tcsetattr(slave_, TCSANOW, &settings) == 0, "tcsetattr");
}

termios TerminalRun::settings() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
}

int TerminalRun::unread_input() const {
    int count = 0;
    ::ioctl(slave_, FIONREAD, &count);
    return count;
}

bool same_settings(const termios& a, const termios& b) {
    // Comparing fields avoids padding bytes, which memcmp over the whole structure would include.
    // Line speeds stored in separate fields do not count.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace almanac::testing_support
