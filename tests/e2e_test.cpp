// The built program end to end: stream mode through pipes, terminal mode on a
// pseudo-terminal.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "error_report.hpp"
#include "process.hpp"
#include "terminal_text.hpp"

namespace almanac {
namespace {

using testing_support::on_terminal;
using testing_support::run_with_input;
using testing_support::same_settings;
using testing_support::TerminalRun;

const std::string STARTUP =
    "almanac - full and new moons, equinoxes and solstices of any year\n"
    "Years before Christ are considered as the Gregorian calendar\n"
    "There may be a deviation of one day in the data, Jerusalem solar time\n";
const std::string PROMPT = "Enter year (Enter 1 before Christ as -1, etc)\n";
const std::string QUESTION = "Do you want to enter another year (Y/N)?\n";

std::string golden(const std::string& name) {
    std::ifstream file(std::string(ALMANAC_GOLDEN_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// ----- Stream mode ---------------------------------------------------------

// The far years are both ends of the 32-bit range and years whose listing
// an arithmetic other than IEEE double (the x87 unit's 80 bits) changes.
TEST(StreamMode, WholeYearTranscripts) {
    for (const std::string year : {"2000", "1582", "-500", "0", "2147483647", "-2147483648",
                                   "-1945140752", "754481651", "159782787", "-580836766"}) {
        SCOPED_TRACE(year);
        const auto run = run_with_input(year + "\nn");
        EXPECT_EQ(exit_code(run.status), 0);
        EXPECT_EQ(run.output, golden(year + ".txt"));
        EXPECT_EQ(run.errors, "");
    }
}

TEST(StreamMode, InvalidEntryIsError106WithNothingWalked) {
    for (const std::string input : {"12x\nn", "+\n", "2147483648\n", "\n  \n$\n"}) {
        SCOPED_TRACE(input);
        const auto run = run_with_input(input);
        EXPECT_EQ(exit_code(run.status), 106);
        ASSERT_EQ(run.output.substr(0, STARTUP.size() + PROMPT.size()), STARTUP + PROMPT);
        EXPECT_TRUE(testing_support::is_error_report(run.output.substr(STARTUP.size() + PROMPT.size()), 106))
            << run.output;
    }
}

TEST(StreamMode, EndOfInputEndsWithStatusZero) {
    auto run = run_with_input("");
    EXPECT_EQ(exit_code(run.status), 0);
    EXPECT_EQ(run.output, STARTUP + PROMPT);

    run = run_with_input("2000\n");
    EXPECT_EQ(exit_code(run.status), 0);
    EXPECT_EQ(run.output, golden("2000.txt"));
}

TEST(StreamMode, SeveralYearsInOneStream) {
    const auto run = run_with_input("2000\ny-500\ny\n1582\nn");
    EXPECT_EQ(exit_code(run.status), 0);
    // Later years begin with the prompt alone.
    const std::string expected = golden("2000.txt") + golden("-500.txt").substr(STARTUP.size()) +
                                 golden("1582.txt").substr(STARTUP.size());
    EXPECT_EQ(run.output, expected);
}

TEST(StreamMode, ExtremeYearsRunToTheQuestion) {
    for (const std::string year : {"-2147483648", "-5879610", "5879610", "2147483647"}) {
        SCOPED_TRACE(year);
        const auto run = run_with_input(year + "\nn");
        EXPECT_EQ(exit_code(run.status), 0);
        EXPECT_EQ(run.errors, "");
        EXPECT_NE(run.output.find("full moon at"), std::string::npos);
        EXPECT_NE(run.output.find("winter solstice"), std::string::npos);
        EXPECT_TRUE(run.output.ends_with(QUESTION));
    }
}

TEST(StreamMode, FailedOutputIsError101OnStandardError) {
    const auto run = run_with_input("2000\nn", "/dev/full");
    EXPECT_EQ(exit_code(run.status), 101);
    EXPECT_TRUE(testing_support::is_error_report(run.errors, 101)) << run.errors;
}

// Input that cannot be read is run-time error 100, reported on standard
// output; a standard stream closed at start is a failed read or write, and
// nothing else takes its place.
TEST(StreamMode, UnreadableInputIsError100) {
    const std::string program = ALMANAC_BINARY;
    for (const std::string input : {" < /", " <&-"}) {
        SCOPED_TRACE(input);
        std::FILE* out = ::popen((program + input).c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char buffer[4096];
        for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
            text.append(buffer, got);
        }
        EXPECT_EQ(exit_code(::pclose(out)), 100);
        ASSERT_TRUE(text.starts_with(STARTUP + PROMPT));
        EXPECT_TRUE(testing_support::is_error_report(text.substr(STARTUP.size() + PROMPT.size()), 100)) << text;
    }
}

TEST(StreamMode, ClosedOutputIsError101) {
    const std::string program = ALMANAC_BINARY;
    EXPECT_EQ(exit_code(std::system(("printf '2000\\nn' | " + program + " >&- 2>/dev/null").c_str())), 101);
}

// The reader of the output goes away early (almanac | head -1): the program
// ends by SIGPIPE, as a pipeline expects, and reports nothing, whether it
// inherits SIGPIPE at its default or ignored.
TEST(StreamMode, ClosedPipeEndsQuietly) {
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE default");
        std::FILE* input = std::tmpfile();
        for (int i = 0; i < 300; ++i) std::fputs("2000\ny", input);
        std::rewind(input);
        int out[2], err[2];
        ASSERT_EQ(::pipe(out), 0);
        ASSERT_EQ(::pipe(err), 0);
        const pid_t child = testing_support::start_program(
            {::fileno(input), out[1], err[1]}, {out[0], out[1], err[0], err[1]}, ignored);
        ::close(out[1]);
        ::close(err[1]);
        char first[16];
        ASSERT_GT(::read(out[0], first, sizeof first), 0);
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        char errors[256];
        EXPECT_EQ(::read(err[0], errors, sizeof errors), 0);
        ::close(err[0]);
        std::fclose(input);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    }
}

// ----- Terminal mode -------------------------------------------------------

// Enters the year at the prompt and waits for the repeat question.
bool list_year(TerminalRun& run, const std::string& year) {
    if (!run.wait_for(on_terminal(PROMPT))) return false;
    run.type(year + "\r");
    return run.wait_for(on_terminal(QUESTION));
}

// Types the key at a run that stands at the prompt with "19" typed, and
// checks that it breaks: the whole screen (with what was written again
// before the entry, if anything), the exit status, the input queue and the
// settings.
void break_and_check(TerminalRun& run, const std::string& key, const termios& expected_settings,
                     const std::string& redrawn = "") {
    run.type(key);
    EXPECT_EQ(exit_code(run.wait_exit()), 255);
    EXPECT_EQ(run.screen(), on_terminal(STARTUP + PROMPT) + redrawn + "19^C\r\n");
    EXPECT_EQ(run.unread_input(), 0);
    EXPECT_TRUE(same_settings(run.settings(), expected_settings));
}

TEST(TerminalMode, EchoAndEraseAtThePrompt) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("20x\x7f");
    ASSERT_TRUE(run.wait_for("20x\b \b"));
    run.type("0q\b0");
    ASSERT_TRUE(run.wait_for("0q\b \b0"));
    std::string erase_eight;
    for (int i = 0; i < 8; ++i) erase_eight += "\b \b";
    run.type("1999\x15");  // the kill character erases the whole line, "20001999"
    ASSERT_TRUE(run.wait_for("1999" + erase_eight));
    run.type("2000\r");
    ASSERT_TRUE(run.wait_for(on_terminal(QUESTION)));
    run.type("n");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    const std::string typed = "20x\b \b0q\b \b0";
    const std::string killed = "1999" + erase_eight;
    const std::string expected = on_terminal(STARTUP + PROMPT) + typed + killed + "2000\r\n" +
                                 on_terminal(golden("2000.txt").substr(STARTUP.size() + PROMPT.size()));
    EXPECT_EQ(run.screen(), expected);  // the answer key is not echoed
    EXPECT_TRUE(same_settings(run.settings(), run.original()));
}

TEST(TerminalMode, YesBringsThePromptAloneAndAnArrowKeyEnds) {
    TerminalRun run;
    ASSERT_TRUE(list_year(run, "2000"));
    const std::size_t before = run.screen().size();
    run.type("y");
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    EXPECT_EQ(run.screen().substr(before), on_terminal(PROMPT));
    ASSERT_TRUE(list_year(run, "1999"));
    run.type("\x1b[A");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    EXPECT_TRUE(run.screen().ends_with(on_terminal(QUESTION)));
    EXPECT_EQ(run.unread_input(), 0);  // nothing of the sequence reaches the shell
    EXPECT_TRUE(same_settings(run.settings(), run.original()));
}

TEST(TerminalMode, LoneEscapeEnds) {
    TerminalRun run;
    ASSERT_TRUE(list_year(run, "2000"));
    run.type("\x1b");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    EXPECT_EQ(run.unread_input(), 0);
}

TEST(TerminalMode, TypeAheadDuringTheWalkAnswersTheQuestion) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("2000\ry1999\rn");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    const std::string& screen = run.screen();
    const std::string second_prompt = on_terminal(QUESTION + PROMPT) + "1999\r\n";
    EXPECT_NE(screen.find(second_prompt), std::string::npos) << screen;
    EXPECT_TRUE(screen.ends_with(on_terminal(QUESTION)));
    EXPECT_EQ(screen.find("y1999"), std::string::npos);  // type-ahead is not echoed as typed
}

TEST(TerminalMode, BreakWritesCaretCAndExits255) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("19");
    ASSERT_TRUE(run.wait_for("19"));
    break_and_check(run, "\x03", run.original());
}

TEST(TerminalMode, KeysTypedPastTheAnswerAreLeftForTheShell) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("2000\rnls\r");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    EXPECT_EQ(run.unread_input(), 3);
}

// Input from a pipe, output to a terminal that echoes "^C" itself when the
// interrupt key is typed: the program adds only the line break. A SIGINT
// sent with kill shows nothing there, and the program writes the "^C".
TEST(StreamMode, BreakOnAnEchoingTerminalShowsOneCaretC) {
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "the interrupt key" : "kill -INT");
        TerminalRun run(true);
        ASSERT_TRUE(run.wait_for(on_terminal(STARTUP + PROMPT)));
        if (typed) {
            run.type("\x03");
        } else {
            run.signal(SIGINT);
        }
        EXPECT_EQ(exit_code(run.wait_exit()), 255);
        EXPECT_EQ(run.screen(), on_terminal(STARTUP + PROMPT) + "^C\r\n");
    }
}

TEST(TerminalMode, InvalidEntryRestoresTheTerminal) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("12x\r");
    EXPECT_EQ(exit_code(run.wait_exit()), 106);
    EXPECT_NE(run.screen().find("Runtime error 106 at "), std::string::npos);
    EXPECT_TRUE(same_settings(run.settings(), run.original()));
}

TEST(TerminalMode, EndingSignalsRestoreTheTerminal) {
    for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                                    SIGXCPU, SIGSEGV, SIGABRT, SIGPWR, SIGSTKFLT, SIGSYS,
                                    SIGRTMIN, SIGRTMIN + 1, SIGRTMAX}) {
        SCOPED_TRACE(signal_number);
        TerminalRun run;
        ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
        EXPECT_FALSE(same_settings(run.settings(), run.original()));  // the console's own mode
        run.signal(signal_number);
        const int status = run.wait_exit();
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_TRUE(same_settings(run.settings(), run.original()));
    }
}

// ----- The terminal's edges ------------------------------------------------

// What the terminal shows of a run that lists the year typed at the prompt
// as entry, once the repeat question is up.
std::string listed(const std::string& entry, int year) {
    const auto run = run_with_input(std::to_string(year) + "\nn");
    return on_terminal(STARTUP + PROMPT) + entry + "\r\n" +
           on_terminal(run.output.substr(STARTUP.size() + PROMPT.size()));
}

std::string erased(int characters) {
    std::string text;
    for (int i = 0; i < characters; ++i) text += "\b \b";
    return text;
}

// Started under stty min 5: the console's mode reads each byte as it comes,
// so the first digit is echoed at once, and the year is listed; the user's
// minimum is given back at the end.
TEST(TerminalEdges, EachKeyEchoedUnderAReadMinimumOfFive) {
    TerminalRun run({.read_minimum = 5});
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("2");
    ASSERT_TRUE(run.wait_for("2")) << run.screen();
    run.type("000\r");
    ASSERT_TRUE(run.wait_for(on_terminal(QUESTION))) << run.screen();
    run.type("n");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    EXPECT_EQ(run.screen(), listed("2000", 2000));
    EXPECT_EQ(run.settings().c_cc[VMIN], 5);
    EXPECT_TRUE(same_settings(run.settings(), run.original()));
}

// A UTF-8 form cut off by the next byte is one stand-in on the screen and in
// the entry, and an erase takes it back as one column: the year listed is
// the one the screen shows.
TEST(TerminalEdges, ACutOffFormIsOneStandIn) {
    struct Row {
        std::string name;
        std::string keys;
        std::string echo;  // what the terminal shows of them
        std::string rest;  // typed after
        int year;
    };
    const Row rows[] = {
        {"three bytes cut off by a digit, both erased", "1\xe2\x82" "2\x7f\x7f", "1?2" + erased(2), "999",
         1999},
        {"four bytes cut off by a digit, erased with it", "\xf0\x9f\x98" "1\x7f\x7f", "?1" + erased(2),
         "2000", 2000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TerminalRun run({.locale = "C.UTF-8"});
        ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
        run.type(row.keys);
        ASSERT_TRUE(run.wait_for(row.echo)) << run.screen();
        run.type(row.rest + "\r");
        ASSERT_TRUE(run.wait_for(on_terminal(QUESTION))) << run.screen();
        run.type("n");
        EXPECT_EQ(exit_code(run.wait_exit()), 0);
        EXPECT_EQ(run.screen(), listed(row.echo + row.rest, row.year));
    }
}

// Each key is taken whole, at the prompt and at the question, and nothing of
// it is left in the terminal's input queue for the shell.
TEST(TerminalEdges, KeysAreTakenWhole) {
    struct Typed {
        std::string wait_for;  // typed once the screen ends with this
        std::string keys;
        bool after_taken = false;  // and once the program has read every byte typed before
    };
    struct Row {
        std::string name;
        std::vector<Typed> typed;
        int status;
        std::string screen;
    };
    const std::string prompt = on_terminal(PROMPT);
    const std::string question = on_terminal(QUESTION);
    const std::string year_2000 = listed("2000", 2000);
    const auto at_question = [&](const std::string& keys) {
        return std::vector<Typed>{{prompt, "2000\r"}, {question, keys}};
    };
    const std::string csi = "\x1b[" + std::string(20, '1') + "~";
    const std::string long_entry = std::string(32, '0') + "1999";
    const Row rows[] = {
        {"\xc3\xa9 at the question", at_question("\xc3\xa9"), 0, year_2000},
        {"Alt+Up at the question", at_question("\x1b\x1b[A"), 0, year_2000},
        {"a control sequence of 20 digits at the question", at_question(csi), 0, year_2000},
        {"a lone Esc at the question", at_question("\x1b"), 0, year_2000},
        {"an arrow key split over a slow link", {{prompt, "2000\r"}, {question, "\x1b"}, {"", "[A", true}},
         0, year_2000},
        {"bytes that are no character echoed as a stand-in",
         {{prompt, "1\xc0\x80" "2\x7f\x7f\x7f" "999\r"}, {question, "n"}}, 0,
         listed("1??2" + erased(3) + "999", 1999)},
        {"Alt+Up at the prompt", {{prompt, "\x1b\x1b[A" "2000\r"}, {question, "n"}}, 0, year_2000},
        {"20\xc3\xa9" "00 at the prompt", {{prompt, "20\xc3\xa9" "00\r"}}, 106,
         on_terminal(STARTUP + PROMPT) + "20\xc3\xa9" "00\r\n"},
        {"Ctrl-W erases a word at a time",
         {{prompt, "12 34\x17"}, {erased(2), "\x17"}, {erased(3), "2000\r"}, {question, "n"}}, 0,
         listed("12 34" + erased(2) + erased(3) + "2000", 2000)},
        {"an entry longer than 32 characters", {{prompt, long_entry + "\r"}, {question, "n"}}, 0,
         listed(long_entry, 0)},
        {"a bracketed paste at the question",
         at_question("\x1b[200~y\rls -l\r\x1b[A\x1b[201~"), 0, year_2000},
        {"an X10 mouse report at the question", at_question("\x1b[M !!"), 0, year_2000},
        {"a paste's text typed at the prompt",
         {{prompt, "\x1b[200~20\r\t00\x1b[201~\r"}, {question, "n"}}, 0, year_2000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TerminalRun run;
        for (const Typed& t : row.typed) {
            if (!t.wait_for.empty()) {
                ASSERT_TRUE(run.wait_for(t.wait_for)) << run.screen();
            }
            if (t.after_taken) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (run.unread_input() != 0 && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::yield();
                }
            }
            run.type(t.keys);
        }
        EXPECT_EQ(exit_code(run.wait_exit()), row.status);
        if (row.status == 106) {
            ASSERT_TRUE(run.screen().starts_with(row.screen)) << run.screen();
            std::string report = run.screen().substr(row.screen.size());
            std::erase(report, '\r');
            EXPECT_TRUE(testing_support::is_error_report(report, 106)) << report;
        } else {
            EXPECT_EQ(run.screen(), row.screen);
        }
        EXPECT_EQ(run.unread_input(), 0);
        EXPECT_TRUE(same_settings(run.settings(), run.original()));
    }
}

// With no descriptor to spare the break still works and the terminal comes
// back.
TEST(TerminalEdges, BreakUnderADescriptorLimitOfFive) {
    TerminalRun run(false, {.open_files = 5});
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("\x03");
    EXPECT_EQ(exit_code(run.wait_exit()), 255);
    EXPECT_TRUE(run.screen().ends_with("^C\r\n"));
    EXPECT_TRUE(same_settings(run.settings(), run.original()));
}

TEST(TerminalEdges, RunsOnA64KilobyteStack) {
    const testing_support::ChildLimits small_stack{.stack_bytes = 64 * 1024};
    const auto stream = run_with_input("2000\nn", nullptr, small_stack);
    EXPECT_EQ(exit_code(stream.status), 0);
    EXPECT_EQ(stream.output, golden("2000.txt"));

    TerminalRun run(false, small_stack);
    ASSERT_TRUE(list_year(run, "2000"));
    run.type("n");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    EXPECT_EQ(run.screen(), listed("2000", 2000));
}

// Standard output inherited without blocking, and a reader slower than the
// program: the console waits for room, and the whole listing arrives.
TEST(StreamEdges, NonBlockingOutputWithASlowReader) {
    std::string input;
    for (int year = 1900; year < 2100; ++year) input += std::to_string(year) + (year < 2099 ? "\ny" : "\nn");
    const auto expected = run_with_input(input);
    ASSERT_EQ(exit_code(expected.status), 0);

    std::FILE* in = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::rewind(in);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    ::fcntl(out[1], F_SETFL, ::fcntl(out[1], F_GETFL) | O_NONBLOCK);
    const pid_t child = testing_support::start_program({::fileno(in), out[1], -1}, {out[0], out[1]});
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::close(out[0]);
    std::fclose(in);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(exit_code(status), 0);
    EXPECT_TRUE(output == expected.output) << output.size() << " bytes of " << expected.output.size();
}

// A reader that has stopped reading: the program blocks in a write, and a
// break ends it at once, not once the reader takes the rest.
TEST(StreamEdges, BreakDuringABlockedWrite) {
    std::string input;
    for (int year = 1; year < 2000; ++year) input += std::to_string(year) + "\ny";
    std::FILE* in = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::rewind(in);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = testing_support::start_program({::fileno(in), out[1], -1}, {out[0], out[1]});
    ::close(out[1]);
    // The pipe fills up: then the program's next write blocks, whatever
    // the time that takes on a busy machine.
    const int capacity = ::fcntl(out[0], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    const auto filling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int queued = 0; queued <= capacity - PIPE_BUF && std::chrono::steady_clock::now() < filling;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(::ioctl(out[0], FIONREAD, &queued), 0);
    }
    ::kill(child, SIGINT);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool ended = std::chrono::steady_clock::now() < deadline;
    if (!ended) ::kill(child, SIGKILL);
    ::close(out[0]);
    std::fclose(in);
    ASSERT_TRUE(ended);
    EXPECT_EQ(exit_code(status), 255);
}

// The break key with the end of input right behind it (sleep 100 | almanac,
// then Ctrl-C, which ends sleep too): the break wins, every time.
TEST(StreamEdges, BreakJustBeforeTheEndOfInput) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto program = testing_support::start_on_pipes();
        std::string output;
        char buffer[4096];
        while (!output.ends_with(PROMPT)) {
            const ssize_t got = ::read(program.output, buffer, sizeof buffer);
            ASSERT_GT(got, 0);
            output.append(buffer, static_cast<std::size_t>(got));
        }
        ::kill(program.child, SIGINT);
        ::close(program.input);
        for (ssize_t got = 0; (got = ::read(program.output, buffer, sizeof buffer)) > 0;) {
            output.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(program.output);
        int status = 0;
        ::waitpid(program.child, &status, 0);
        ASSERT_EQ(exit_code(status), 255);
        EXPECT_TRUE(output.ends_with(PROMPT + "^C\n"));
    }
}

// The rows a terminal shows of what was written to it, blanks at their ends
// dropped; ESC [ K empties the row from the cursor on.
std::vector<std::string> shown_rows(const std::string& screen) {
    const std::string erase_in_line = "\x1b[K";
    std::vector<std::string> rows(1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        const char c = screen[i];
        if (screen.compare(i, erase_in_line.size(), erase_in_line) == 0) {
            if (rows.back().size() > column) rows.back().resize(column);
            i += erase_in_line.size() - 1;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            rows.emplace_back();
            column = 0;
        } else if (c == '\b') {
            column = column > 0 ? column - 1 : 0;
        } else {
            std::string& row = rows.back();
            if (row.size() <= column) row.resize(column + 1, ' ');
            row[column++] = c;
        }
    }
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
}

// The rows with each row that repeats the one above it as the prompt does
// left out: a continue with no shell between writes the prompt again where
// the entry stood, and the entry below it.
std::vector<std::string> without_repeated_prompts(std::vector<std::string> rows) {
    const std::string prompt_line = PROMPT.substr(0, PROMPT.size() - 1);
    for (std::size_t i = rows.size(); i-- > 1;) {
        if (rows[i] == prompt_line && rows[i - 1] == prompt_line) {
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return rows;
}

// What emptying the line the cursor is on takes on a terminal of the width:
// erase-in-line, or blanks on a dumb one.
std::string cleared(const testing_support::TerminalSetup& setup) {
    if (std::string(setup.term) != "dumb") return "\r\x1b[K";
    return "\r" + std::string(static_cast<std::size_t>(setup.columns - 1), ' ') + "\r";
}

const std::string PROMPT_REDRAWN = "\r\x1b[K" + PROMPT.substr(0, PROMPT.size() - 1) + "\r\n\r\x1b[K";

// ----- Signals and job control on a terminal -------------------------------
// The program runs here as the leader of a session of its own: Ctrl-Z stops
// nothing (an orphaned process group), and SIGSTOP and SIGCONT come from
// outside, as from kill or a CPU throttler. The job-control shells' rows are
// in suspend_test.sh.

// Finishes a run that stands at the prompt with the entry typed so far:
// types the rest of the year, answers the question, and checks the whole
// screen, the exit status, the settings and the input queue.
void finish_and_check(TerminalRun& run, const std::string& rest, const std::string& screen,
                      const termios& expected_settings) {
    run.type(rest + "\r");
    ASSERT_TRUE(run.wait_for(on_terminal(QUESTION))) << run.screen();
    run.type("n");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    EXPECT_EQ(run.screen(), screen);
    EXPECT_EQ(run.unread_input(), 0);
    EXPECT_TRUE(same_settings(run.settings(), expected_settings));
}

// The same, for a run that continues came to: the rows the terminal shows,
// each prompt written again where the entry stood left out.
void finish_and_check_rows(TerminalRun& run, const std::string& rest, const std::string& screen) {
    run.type(rest + "\r");
    ASSERT_TRUE(run.wait_for(on_terminal(QUESTION))) << run.screen();
    run.type("n");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    EXPECT_EQ(without_repeated_prompts(shown_rows(run.screen())), shown_rows(screen));
    EXPECT_EQ(run.unread_input(), 0);
    EXPECT_TRUE(same_settings(run.settings(), run.original()));
}

// For keys typed after Ctrl-S ("\x13" "2000\r"): waits until the program
// has taken the first key, "2", and sleeps as it waits to echo it, with the
// others (four, unless said) left in the input queue.
bool first_key_taken_and_echo_held(TerminalRun& run, int left = 4) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.unread_input() != left && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return run.unread_input() == left && run.wait_until_asleep();
}

// Output held up by Ctrl-S while SIGCONT, and SIGSTOP and SIGCONT pairs,
// keep coming: nothing nests, so a 64 KB stack holds, and nothing is
// written twice.
TEST(TerminalSignals, ContinueStormWhileOutputIsHeld) {
    TerminalRun run(false, {.stack_bytes = 64 * 1024});
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("\x13" "2000");  // Ctrl-S: the echo of "2" waits
    ASSERT_TRUE(first_key_taken_and_echo_held(run, 3));
    for (int i = 0; i < 500; ++i) {
        run.signal(SIGCONT);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 0; i < 50; ++i) run.stop_and_continue();
    run.type("\x11");  // Ctrl-Q
    finish_and_check_rows(run, "", listed("2000", 2000));
}

// Signals at the prompt with digits typed that stop nothing for long, or
// nothing at all: the screen shows the digits once (below the prompt
// written again, after a continue), and the entry goes on.
TEST(TerminalSignals, StopsThatChangeNothingOnTheScreen) {
    struct Row {
        std::string name;
        std::function<void(TerminalRun&)> disturb;
    };
    const Row rows[] = {
        {"20 STOP and CONT pairs",
         [](TerminalRun& run) {
             for (int i = 0; i < 20; ++i) run.stop_and_continue();
         }},
        {"Ctrl-Z twice without job control",  // an orphaned process group
         [](TerminalRun& run) {
             // Each taken, and the program waiting again, before the next.
             for (int i = 0; i < 2; ++i) {
                 ASSERT_TRUE(run.wait_until_asleep());
                 const long sleeps = run.sleeps();
                 run.type("\x1a");
                 ASSERT_TRUE(run.wait_until_asleep_again(sleeps));
             }
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TerminalRun run;
        ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
        run.type("19");
        ASSERT_TRUE(run.wait_for("19"));
        row.disturb(run);
        ASSERT_TRUE(run.wait_until_asleep());  // the last signal taken
        finish_and_check_rows(run, "99", listed("1999", 1999));
    }
}

// Continues the program cannot tell a stop before, at the prompt with
// digits typed: SIGCONT alone, three times, and SIGSTOP from outside with
// the terminal left in the console's mode (as dash and mksh leave it).
// Nothing is written again: the screen is the one the keys alone make.
TEST(TerminalSignals, ContinuesWithoutAStopSeenWriteNothing) {
    struct Row {
        std::string name;
        std::function<void(TerminalRun&)> disturb;
    };
    const Row rows[] = {
        {"three SIGCONT",
         [](TerminalRun& run) {
             for (int i = 0; i < 3; ++i) {
                 ASSERT_TRUE(run.wait_until_asleep());
                 const long sleeps = run.sleeps();
                 run.signal(SIGCONT);
                 ASSERT_TRUE(run.wait_until_asleep_again(sleeps));
             }
         }},
        {"SIGSTOP and SIGCONT", [](TerminalRun& run) { run.stop_and_continue(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TerminalRun run;
        ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
        run.type("19");
        ASSERT_TRUE(run.wait_for("19"));
        row.disturb(run);
        ASSERT_TRUE(run.wait_until_asleep());
        finish_and_check(run, "99", listed("1999", 1999), run.original());
    }
}

// The terminal's settings changed while the program is stopped: the
// editing characters found at the continue are the entry's from then on,
// and the settings given back at the end are the ones found.
TEST(TerminalSignals, EditingCharactersTakenAtTheContinue) {
    struct Row {
        std::string name;
        int index;   // of the character changed
        cc_t value;
        std::string keys;
        std::string listed;  // a line of the year's report
    };
    const Row rows[] = {
        {"erase x", VERASE, 'x', "2001x0\r", "vernal equinox   20  3 2000"},
        {"kill ^K", VKILL, 0x0b, "1999\x0b" "2000\r", "vernal equinox   20  3 2000"},
        {"werase ^B", VWERASE, 0x02, "12 34\x02\x02" "2000\r", "vernal equinox   20  3 2000"},
        {"kill undefined", VKILL, 0, "19\x15" "99\r", "vernal equinox   21  3 1999"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TerminalRun run;
        ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
        termios changed = run.original();
        changed.c_cc[row.index] = row.value;
        run.stop();
        run.set_settings(changed);
        run.resume();
        ASSERT_TRUE(run.wait_for(PROMPT_REDRAWN)) << run.screen();
        run.type(row.keys);
        ASSERT_TRUE(run.wait_for(on_terminal(QUESTION))) << run.screen();
        EXPECT_NE(run.screen().find(row.listed), std::string::npos) << run.screen();
        run.type("n");
        EXPECT_EQ(exit_code(run.wait_exit()), 0);
        EXPECT_TRUE(same_settings(run.settings(), changed));
    }
}

// The terminal's width changed while the program is stopped, or while the
// entry is shown (SIGWINCH): the entry may take all the new width but its
// last column, from then on, and a resize writes it again, once the
// program runs.
TEST(TerminalSignals, WidthTakenAtTheContinueAndOnAResize) {
    struct Row {
        std::string name;
        unsigned short before;
        unsigned short after;
        bool stopped;        // the resize while stopped, else while the entry is shown
        std::string typed;   // before the resize
        std::string keys;    // after it
        std::string echo;    // what the screen shows of the entry at the end
        std::string listed;  // a line of the year's report
    };
    const std::string zeros_19(19, '0');
    const Row rows[] = {
        {"20 columns widened to 80 while stopped", 20, 80, true, "", "000000000000000002000\r",
         "000000000000000002000", "vernal equinox   20  3 2000"},
        {"80 columns narrowed to 20 while stopped", 80, 20, true, "", zeros_19 + "1999\r", zeros_19,
         "new moon at      13  1    0"},
        {"20 columns widened to 40 while the entry is shown", 20, 40, false, "00", "0000000000000000002000\r",
         "000000000000000000002000", "vernal equinox   20  3 2000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TerminalRun run({.columns = row.before});
        ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
        run.type(row.typed);
        ASSERT_TRUE(run.wait_for(row.typed));
        if (row.stopped) {
            run.stop();
            run.resize(row.after);
            run.resume();
        } else {
            run.resize(row.after);
        }
        ASSERT_TRUE(run.wait_for(row.typed + "\r\x1b[K" + row.typed)) << run.screen();
        run.type(row.keys);
        ASSERT_TRUE(run.wait_for(on_terminal(QUESTION))) << run.screen();
        EXPECT_NE(run.screen().find("\x1b[K" + row.echo + "\r\n"), std::string::npos) << run.screen();
        EXPECT_NE(run.screen().find(row.listed), std::string::npos) << run.screen();
        run.type("n");
        EXPECT_EQ(exit_code(run.wait_exit()), 0);
    }
}

// The terminal's output processing turned off while the program is stopped
// (stty -onlcr, -opost): the program writes each line break as a carriage
// return and a line feed itself, and gives those settings back.
TEST(TerminalSignals, LineBreaksWithoutOutputProcessing) {
    for (const tcflag_t off : {static_cast<tcflag_t>(ONLCR), static_cast<tcflag_t>(OPOST)}) {
        SCOPED_TRACE(off == ONLCR ? "-onlcr" : "-opost");
        TerminalRun run;
        ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
        termios changed = run.original();
        changed.c_oflag &= ~off;
        run.stop();
        run.set_settings(changed);
        run.resume();
        ASSERT_TRUE(run.wait_for(PROMPT_REDRAWN)) << run.screen();
        const std::size_t before = run.screen().size();
        run.type("2000\r");
        ASSERT_TRUE(run.wait_for(on_terminal(QUESTION))) << run.screen();
        run.type("n");
        EXPECT_EQ(exit_code(run.wait_exit()), 0);
        EXPECT_EQ(run.screen().substr(before),
                  listed("2000", 2000).substr(on_terminal(STARTUP + PROMPT).size()));
        EXPECT_TRUE(same_settings(run.settings(), changed));
    }
}

// A break from kill while typed keys wait unread (the echo of the first is
// held up by Ctrl-S): the keys are discarded, and none reaches the shell.
TEST(TerminalSignals, BreakDiscardsTheKeysThatWait) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("\x13" "2000\r");
    ASSERT_TRUE(first_key_taken_and_echo_held(run));
    run.signal(SIGINT);
    EXPECT_EQ(exit_code(run.wait_exit()), 255);
    EXPECT_EQ(run.unread_input(), 0);
    EXPECT_TRUE(same_settings(run.settings(), run.original()));
}

// The interrupt character changed from outside while the program runs, then
// a SIGCONT without a stop: the change stays, and the new character breaks.
TEST(TerminalSignals, OutsideSettingsChangeSurvivesAContinue) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    termios changed = run.settings();
    changed.c_cc[VINTR] = 0x18;  // Ctrl-X
    run.set_settings(changed);
    run.signal(SIGCONT);
    run.type("19");
    ASSERT_TRUE(run.wait_for("19"));
    termios expected = run.original();
    expected.c_cc[VINTR] = 0x18;
    break_and_check(run, "\x18", expected);
}

// A stack too small for the program once it has the terminal: it dies of
// the overflow, and the handler, on a stack of its own, gives the terminal
// back first. The walk goes no deeper than the start-up, but a signal
// caught while the program waits for its entry puts its frame, a few
// hundred bytes and more, on the program's own stack. So that the overflow
// falls there on every run, the program's stack is placed without
// randomisation, and its room is set to 64 bytes by the stack limit and the
// environment's length. Every room from one page to four is tried in turn
// (each run the same on every run), until one holds the start-up but not
// the signal's frame. A dynamically linked program's start-up (the loader's
// relocations) goes deeper than any such frame, so no room can tell them
// apart there: the test is for the statically linked program.
TEST(TerminalSignals, StackOverflowRestoresTheTerminal) {
#ifndef ALMANAC_LINKED_STATICALLY
    GTEST_SKIP() << "a dynamically linked program's start-up goes deeper than a signal's frame";
#endif
    bool died_after_start_up = false;
    for (unsigned long pages = 1; pages <= 4 && !died_after_start_up; ++pages) {
        for (std::size_t padding = 0; padding < 4096 && !died_after_start_up; padding += 64) {
            SCOPED_TRACE(testing::Message() << pages << " pages, " << padding << " bytes of padding");
            TerminalRun run(false, {.stack_bytes = pages * 4096, .fixed_stack = true,
                                    .environment_padding = padding});
            if (!run.wait_for(on_terminal(PROMPT))) continue;
            run.signal(SIGCONT);
            run.type("2000\rn");
            const int status = run.wait_exit();
            if (WIFSIGNALED(status)) {
                EXPECT_EQ(WTERMSIG(status), SIGSEGV);
                died_after_start_up = true;
            } else {
                // The continue may have the prompt's line written again
                // before the entry; from the entry on, the year is listed.
                EXPECT_EQ(exit_code(status), 0);
                const std::string from_the_entry =
                    listed("2000", 2000).substr(on_terminal(STARTUP + PROMPT).size());
                EXPECT_TRUE(run.screen().ends_with(from_the_entry));
            }
            EXPECT_TRUE(run.screen().starts_with(on_terminal(STARTUP + PROMPT)));
            EXPECT_TRUE(same_settings(run.settings(), run.original()));
        }
    }
    EXPECT_TRUE(died_after_start_up);
}

// The terminal is not the program's controlling terminal (setsid): the
// interrupt character is read as a key and is the break; the suspend
// character is passed over.
TEST(TerminalSignals, NoControllingTerminal) {
    TerminalRun run(false, {}, false);
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("1\x1a" "9");
    ASSERT_TRUE(run.wait_for("19"));
    break_and_check(run, "\x03", run.original());
}

// The terminal closes under the program while it waits for an entry, for a
// key, or for the terminal to take its output. With SIGHUP ignored (nohup)
// it ends at once, with 0 while it waits for input and with error 101 while
// its output waits. With SIGHUP at its default, on a terminal that is not
// its controlling one (so that no SIGHUP comes), the end of its input or its
// failed output ends it as SIGHUP does: the shell's status 129.
TEST(TerminalSignals, HangupEndsTheProgram) {
    struct Row {
        std::string name;
        testing_support::TerminalSetup setup;
        std::string keys;
        std::string wait_for;
        bool output_held;
        int status;  // as the shell shows it
    };
    const testing_support::TerminalSetup ignored{.hangup_ignored = true};
    const testing_support::TerminalSetup not_controlling{.controlling_terminal = false};
    const Row rows[] = {
        {"ignored, at the prompt", ignored, "19", "19", false, 0},
        {"ignored, at the question", ignored, "2000\r", on_terminal(QUESTION), false, 0},
        {"ignored, during output held up by Ctrl-S", ignored, "\x13" "2000\r", "", true, 101},
        {"default, at the prompt", not_controlling, "19", "19", false, 128 + SIGHUP},
        {"default, at the question", not_controlling, "2000\r", on_terminal(QUESTION), false, 128 + SIGHUP},
        {"default, during output held up by Ctrl-S", not_controlling, "\x13" "2000\r", "", true, 128 + SIGHUP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TerminalRun run(row.setup);
        ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
        run.type(row.keys);
        ASSERT_TRUE(run.wait_for(row.wait_for));
        if (row.output_held) {
            ASSERT_TRUE(first_key_taken_and_echo_held(run));
        }
        run.hang_up();
        const int status = run.wait_exit();
        EXPECT_EQ(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : exit_code(status), row.status);
    }
}

// ----- The screen line written again after a stop --------------------------
// Stopped by SIGSTOP while a job-control shell takes the terminal: the shell
// gives the terminal its settings back and writes a line of its own; on the
// continue the console finds its mode gone, takes it up again and writes the
// lines it was on again, whole.

const std::string SHELL_LINE = "\n[1]+  Stopped\n";  // as the terminal shows it: on_terminal

void stop_under_a_shell(TerminalRun& run) {
    run.stop();
    run.shell_between_stops(SHELL_LINE);
    run.resume();
}

// At the prompt, keys typed and echoed, then a stop: the prompt and the
// entry are written again as the line editor holds it, each line emptied
// first across the terminal's width, and the rest of the year typed after
// it makes the year.
TEST(TerminalRedraw, TheEntryWrittenAgainAfterAStop) {
    struct Row {
        std::string name;
        testing_support::TerminalSetup setup;
        std::string keys;
        std::string echo;      // what the terminal shows of them
        std::string redrawn;   // the entry written again
        std::string rest;      // typed after the stop
        std::string listed;    // a line of the year's report
    };
    const std::string wide = "\xe5\xb9\xb4";  // a CJK character two columns wide
    const std::string accent = "\xcc\x81";    // a combining acute accent
    std::string accents_30;
    for (int i = 0; i < 30; ++i) accents_30 += accent;
    const Row rows[] = {
        {"a lone continuation byte erased", {}, "2\x80\x7f" "000", "2?\b \b000", "2000", "\r",
         "vernal equinox   20  3 2000"},
        {"an empty entry passed over", {}, "\r", "etc)\r\n\r\n", "", "2000\r", "vernal equinox   20  3 2000"},
        {"a dumb terminal of 300 columns", {.columns = 300, .term = "dumb"}, "19", "19", "19", "99\r",
         "vernal equinox   21  3 1999"},
        {"a letter with thirty accents", {.locale = "C.UTF-8"}, "1e" + accents_30, "1e" + accents_30,
         "1e" + accents_30, "\x7f" "999\r", "vernal equinox   21  3 1999"},
        {"a 40-column terminal", {.columns = 40}, "19", "19", "19", "99\r", "vernal equinox   21  3 1999"},
        {"four wide characters erased", {.locale = "C.UTF-8"}, wide + wide + wide + wide + "\x7f\x7f\x7f\x7f",
         wide + wide + wide + wide + erased(8), "", "2000\r", "vernal equinox   20  3 2000"},
        {"a combining accent erased with its letter", {.locale = "C.UTF-8"}, "1e" + accent + "\x7f",
         "1e" + accent + erased(1), "1", "999\r", "vernal equinox   21  3 1999"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TerminalRun run(row.setup);
        ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
        run.type(row.keys);
        const bool echoed = run.wait_for(row.echo);
        EXPECT_TRUE(echoed) << run.screen();
        if (!echoed) continue;
        stop_under_a_shell(run);
        const std::string clear = cleared(row.setup);
        const std::string prompt_line = PROMPT.substr(0, PROMPT.size() - 1);
        const bool redrawn = run.wait_for(on_terminal(SHELL_LINE) + clear + prompt_line + "\r\n" + clear +
                                          row.redrawn);
        EXPECT_TRUE(redrawn) << run.screen();
        if (!redrawn) continue;
        run.type(row.rest);
        ASSERT_TRUE(run.wait_for(on_terminal(QUESTION))) << run.screen();
        EXPECT_NE(run.screen().find(row.listed), std::string::npos) << run.screen();
        run.type("n");
        EXPECT_EQ(exit_code(run.wait_exit()), 0);
        EXPECT_TRUE(same_settings(run.settings(), run.original()));
    }
}

// Enter typed while Ctrl-S holds the output, then a stop under a shell
// before the terminal takes the entry's line break: the prompt and the year
// are written again, the line break after them, and the listing follows.
TEST(TerminalRedraw, AStopBeforeTheEntrysLineBreakIsWritten) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("2000");
    ASSERT_TRUE(run.wait_for("2000"));
    run.type("\x13\r");  // Ctrl-S: the line break waits
    ASSERT_TRUE(first_key_taken_and_echo_held(run, 0));
    run.stop();
    run.type("\x11");  // Ctrl-Q, taken by the terminal while the program is stopped
    run.shell_between_stops(SHELL_LINE);
    run.resume();
    ASSERT_TRUE(run.wait_for(on_terminal(QUESTION))) << run.screen();
    run.type("n");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    const std::string from_the_entry = listed("2000", 2000).substr(on_terminal(STARTUP + PROMPT).size());
    EXPECT_EQ(run.screen(), on_terminal(STARTUP + PROMPT) + "2000" + on_terminal(SHELL_LINE) + PROMPT_REDRAWN +
                                from_the_entry);
    EXPECT_TRUE(same_settings(run.settings(), run.original()));
}

// Years listed one after another to a terminal that takes its output slowly
// (its reader reads only between stops, so the program waits on a full
// terminal each time), and a stop under a shell each time: every line of
// the listing stands whole, once, where it belongs. The line a stop cut
// short stays above the shell's line, as with any program, and is written
// again whole below it. (Ctrl-S would hold the output too, but the terminal
// may drop a line end that comes as Ctrl-S does.)
TEST(TerminalRedraw, StopsDuringAListingToASlowTerminal) {
    std::string keys = "2000\r";
    for (int year = 2001; year < 2400; ++year) keys += "y" + std::to_string(year) + "\r";
    keys += "n";
    TerminalRun unstopped;
    ASSERT_TRUE(unstopped.wait_for(on_terminal(PROMPT)));
    unstopped.type(keys);
    ASSERT_EQ(exit_code(unstopped.wait_exit()), 0);

    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type(keys.substr(0, keys.size() - 1));
    for (int stop = 0; stop < 30; ++stop) {
        ASSERT_TRUE(run.wait_until_asleep());
        run.stop();
        run.shell_between_stops(SHELL_LINE);  // reads all the program wrote first
        run.resume();
    }
    ASSERT_TRUE(run.wait_for(on_terminal(QUESTION))) << run.screen();
    run.type("n");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);

    const std::vector<std::string> expected = shown_rows(unstopped.screen());
    const std::vector<std::string> rows = shown_rows(run.screen());
    std::vector<std::string> listing;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + 1 < rows.size() && rows[i + 1] == "[1]+  Stopped") {
            // Cut short by the stop: a beginning of the line written again
            // below, after the question or prompt written again if the
            // program waited there (a redraw, too, may be cut short).
            ASSERT_LT(i + 2, rows.size());
            const bool waited = rows[i + 2] == PROMPT.substr(0, PROMPT.size() - 1) ||
                                rows[i + 2] == QUESTION.substr(0, QUESTION.size() - 1);
            if (waited && !listing.empty() && listing.back() == rows[i + 2]) listing.pop_back();
            const bool whole_below = rows[i + 2].starts_with(rows[i]) ||
                                     (i + 3 < rows.size() && rows[i + 3].starts_with(rows[i]));
            EXPECT_TRUE(whole_below) << i << ": " << rows[i];
            ++i;
            continue;
        }
        listing.push_back(rows[i]);
    }
    EXPECT_EQ(listing, expected);
}

}  // namespace
}  // namespace almanac
