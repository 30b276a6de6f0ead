// The console's in-place writes and their wrapping at the screen's 80
// columns, through the fake console and through the real consoles of a
// child process on a pipe and on a pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "console/stream_console.hpp"
#include "console/terminal_console.hpp"
#include "fake_console.hpp"
#include "process.hpp"
#include "terminal_text.hpp"

namespace almanac {
namespace {

// A run written at a column: `start` characters before it, then `count`
// characters.
struct PlacedRun {
    std::string name;
    int start;
    std::size_t count;
    std::string screen;  // all written, the text before the run included
    int column;          // the cursor's after it
};

// Characters that show where each one of the run went.
std::string pattern(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
    return text;
}

const std::string A = pattern(128);
const std::string before_41(41, '.');
const PlacedRun RUNS[] = {
    {"ending at column 80", 40, 40, std::string(40, '.') + A.substr(0, 40) + "\n", 0},
    {"crossing the line end from column 41", 41, 60,
     before_41 + A.substr(0, 39) + "\n" + A.substr(39, 21), 21},
    {"wider than a line, from column 41", 41, 128,
     before_41 + A.substr(0, 39) + "\n" + A.substr(39, 80) + "\n" + A.substr(119, 9), 9},
    {"one line and a half from column 0", 0, 80 + 40, A.substr(0, 80) + "\n" + A.substr(80, 40), 40},
    {"within the line", 70, 5, std::string(70, '.') + A.substr(0, 5), 75},
    {"empty", 60, 0, std::string(60, '.'), 60},
};

void write_run(Console& console, const PlacedRun& run) {
    console.write_plain(std::string(static_cast<std::size_t>(run.start), '.'));
    console.write_plain(A.substr(0, run.count));
}

TEST(PlainRuns, WrapOnTheFakeConsole) {
    for (const PlacedRun& run : RUNS) {
        SCOPED_TRACE(run.name);
        testing_support::FakeConsole console;
        write_run(console, run);
        EXPECT_EQ(console.screen, run.screen);
        EXPECT_EQ(console.column(), run.column);
        EXPECT_EQ(console.writes, 2);  // the run is one write
    }
}

// Runs through more than the fake console's buffer holds keep landing
// where the room is made for them, the line breaks they need included.
TEST(PlainRuns, ManyRunsThroughASmallBuffer) {
    testing_support::FakeConsole console;
    std::string expected;
    for (int i = 0; i < 60; ++i) {
        console.write_plain(A.substr(0, 86));
        expected += A.substr(0, 86);
    }
    std::string wrapped;
    for (std::size_t i = 0; i < expected.size(); i += 80) {
        wrapped += expected.substr(i, 80);
        if (i + 80 <= expected.size()) wrapped += "\n";
    }
    EXPECT_EQ(console.screen, wrapped);
    EXPECT_EQ(console.column(), static_cast<int>(expected.size() % 80));
}

// A run longer than the whole buffer goes out in pieces on the way, still
// as one write, its line breaks where the screen needs them.
TEST(PlainRuns, LongerThanTheBuffer) {
    testing_support::FakeConsole console;
    std::string run;
    while (run.size() < 3 * Console::MIN_OUTPUT + 7) run += A;
    console.write_plain(before_41);
    console.write_plain(run);
    std::string expected = before_41 + run.substr(0, 39) + "\n";
    std::size_t i = 39;
    for (; i + 80 <= run.size(); i += 80) expected += run.substr(i, 80) + "\n";
    expected += run.substr(i);
    EXPECT_EQ(console.screen, expected);
    EXPECT_EQ(console.column(), static_cast<int>(run.size() - i));
    EXPECT_EQ(console.writes, 2);
}

// What the child writes on standard output, a pipe or a pseudo-terminal
// (its controlling terminal, in a session of its own), with the process's
// console; the child ends as soon as it is done.
std::string child_output(bool terminal, const std::function<void()>& body) {
    const auto run_body = [&] {
        try {
            body();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    };
    int reader = -1;
    pid_t child = -1;
    if (terminal) {
        const testing_support::TerminalChild started = testing_support::start_on_terminal({}, run_body);
        ::close(started.slave);
        reader = started.master;
        child = started.pid;
    } else {
        int pipe_ends[2] = {-1, -1};
        if (::pipe(pipe_ends) != 0) return "pipe failed";
        child = ::fork();
        if (child == 0) {
            ::dup2(pipe_ends[1], STDOUT_FILENO);
            ::close(pipe_ends[0]);
            run_body();
        }
        ::close(pipe_ends[1]);
        reader = pipe_ends[0];
    }
    std::string output;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(reader);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return output;
}

// The column comes back as the run's last character: "|" is written there.
// A terminal shows each line feed with a carriage return before it.
TEST(PlainRuns, WrapOnTheProcesssConsoles) {
    const auto write_and_mark = [](Console& console, const PlacedRun& run) {
        write_run(console, run);
        if (console.column() == run.column) console.write_plain("|");
    };
    for (const bool terminal : {false, true}) {
        for (const PlacedRun& run : RUNS) {
            SCOPED_TRACE(run.name + (terminal ? " on a terminal" : " on a pipe"));
            const std::string output = child_output(terminal, [&] {
                if (terminal) {
                    TerminalConsole& console = TerminalConsole::open();
                    write_and_mark(console, run);
                    console.finish();
                } else {
                    StreamConsole& console = StreamConsole::open();
                    write_and_mark(console, run);
                    console.finish();
                }
            });
            EXPECT_EQ(output, (terminal ? testing_support::on_terminal(run.screen) : run.screen) + "|");
        }
    }
}

}  // namespace
}  // namespace almanac
