// Running the built program as a child process: through pipes (stream mode)
// and on a pseudo-terminal (terminal mode).
#pragma once

#include <termios.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

namespace almanac::testing_support {

// Resource limits for the child, where not 0.
struct ChildLimits {
    unsigned long open_files = 0;
    unsigned long stack_bytes = 0;
    // With fixed_stack the child runs with address randomisation off, so its
    // stack starts at the same place on every run, lower by
    // environment_padding bytes of environment (a variable of that length).
    bool fixed_stack = false;
    std::size_t environment_padding = 0;
};

struct StreamRun {
    int status;  // as waitpid reports it
    std::string output;
    std::string errors;
};

// Starts the program with the three descriptors as its standard input, output
// and error (-1 leaves one as it is), closing close_in_child in the child.
pid_t start_program(const int (&standard)[3], std::initializer_list<int> close_in_child,
                    bool ignore_sigpipe = false, ChildLimits limits = {});

// The program with standard input and output on pipes whose other ends the
// test holds: input to write to, output to read from.
struct PipedProgram {
    pid_t child;
    int input;
    int output;
};
PipedProgram start_on_pipes();

// Runs the program with the input on a pipe; standard output goes to a pipe,
// or to the file at output_path when one is given.
StreamRun run_with_input(const std::string& input, const char* output_path = nullptr,
                         ChildLimits limits = {});

// How the program is started on its pseudo-terminal. With input_on_pipe,
// standard input is a pipe the test holds open and only the output goes to
// the terminal (stream mode). Without controlling_terminal the program runs
// in a session of its own that the terminal does not belong to (as under
// setsid). A locale, where given, is the child's LC_ALL; the terminal's
// name is its TERM.
struct TerminalSetup {
    bool input_on_pipe = false;
    ChildLimits limits = {};
    bool controlling_terminal = true;
    unsigned short columns = 80;
    const char* locale = nullptr;
    bool hangup_ignored = false;  // as under nohup
    const char* term = "xterm";
    cc_t read_minimum = 1;  // the terminal's MIN (stty min) when the program starts
};

// A child process in a session of its own whose standard input, output and
// error are the slave side of a new pseudo-terminal of the setup's width
// (its controlling terminal unless the setup says not), running in_child
// there, which must not return. The parent holds both sides, and the
// terminal's settings from before the child began.
struct TerminalChild {
    pid_t pid;
    int master;
    int slave;
    termios original;
};
TerminalChild start_on_terminal(const TerminalSetup& setup, const std::function<void()>& in_child);

// The program on a pseudo-terminal that the test holds both ends of.
class TerminalRun {
public:
    explicit TerminalRun(const TerminalSetup& setup);
    explicit TerminalRun(bool input_on_pipe = false, ChildLimits limits = {},
                         bool controlling_terminal = true)
        : TerminalRun(TerminalSetup{input_on_pipe, limits, controlling_terminal}) {}
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    void type(const std::string& keys);
    // Reads what the program writes until the screen so far ends with text;
    // false if that does not happen in time. The limits only bound a
    // failure: on a machine with every core busy a step may take seconds.
    bool wait_for(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Waits for the program to end; returns its waitpid status.
    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(60));
    void signal(int signal_number) const;
    // SIGSTOP, and SIGCONT once the program has stopped; returns once it
    // runs again.
    void stop_and_continue() const;
    // The two halves: SIGSTOP, returning once the program has stopped;
    // SIGCONT, returning once it runs.
    void stop() const;
    void resume() const;
    // As a job-control shell does while the program is stopped: gives the
    // terminal its original settings and writes a line of its own on it.
    void shell_between_stops(const std::string& line);
    // Waits until the program sleeps (a write the terminal takes no more of);
    // false if that does not happen in time.
    bool wait_until_asleep(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // How many times the program has gone to sleep so far, and a wait until
    // it has woken since it had that many and sleeps again (a signal taken,
    // with nothing else to wake it).
    long sleeps() const;
    bool wait_until_asleep_again(long sleeps_before,
                                 std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Closes the terminal's other end, as a terminal window that closes.
    void hang_up();
    // Gives the terminal a new width, as a terminal window that is resized
    // (the program's process group is sent SIGWINCH).
    void resize(unsigned short columns) const;
    // Changes the terminal's settings from outside, as stty -F does.
    void set_settings(const termios& settings) const;

    termios settings() const;          // the terminal's settings now
    const termios& original() const { return original_; }
    int unread_input() const;          // bytes left in the terminal's input queue
    const std::string& screen() const { return screen_; }

private:
    void drain(std::chrono::milliseconds wait);

    int master_ = -1;
    int slave_ = -1;
    int input_pipe_ = -1;
    pid_t child_ = -1;
    termios original_{};
    std::string screen_;
};

bool same_settings(const termios& a, const termios& b);

}  // namespace almanac::testing_support
