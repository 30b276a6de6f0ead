// The built program end to end: stream mode through pipes, terminal mode on a
// pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "error_report.hpp"
#include "process.hpp"

namespace almanac {
namespace {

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

// What a terminal shows of the text: its line feeds with carriage returns.
std::string on_terminal(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// ----- Stream mode ---------------------------------------------------------

TEST(StreamMode, WholeYearTranscripts) {
    for (const std::string year : {"2000", "1582", "-500"}) {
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
    run.type("\x03");
    const int status = run.wait_exit();
    EXPECT_EQ(exit_code(status), 255);
    EXPECT_EQ(run.screen(), on_terminal(STARTUP + PROMPT) + "19^C\r\n");
    EXPECT_TRUE(same_settings(run.settings(), run.original()));
}

TEST(TerminalMode, KeysTypedPastTheAnswerAreLeftForTheShell) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("2000\rnls\r");
    EXPECT_EQ(exit_code(run.wait_exit()), 0);
    EXPECT_EQ(run.unread_input(), 3);
}

// Input from a pipe, output to a terminal that echoes "^C" itself when the
// interrupt key is typed: the program adds only the line break.
TEST(StreamMode, BreakOnAnEchoingTerminalShowsOneCaretC) {
    TerminalRun run(true);
    ASSERT_TRUE(run.wait_for(on_terminal(STARTUP + PROMPT)));
    run.type("\x03");
    EXPECT_EQ(exit_code(run.wait_exit()), 255);
    EXPECT_EQ(run.screen(), on_terminal(STARTUP + PROMPT) + "^C\r\n");
}

TEST(TerminalMode, InvalidEntryRestoresTheTerminal) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(on_terminal(PROMPT)));
    run.type("12x\r");
    EXPECT_EQ(exit_code(run.wait_exit()), 106);
    EXPECT_NE(run.screen().find("Runtime error 106 at "), std::string::npos);
    EXPECT_TRUE(same_settings(run.settings(), run.original()));
}

TEST(TerminalMode, FatalSignalsRestoreTheTerminal) {
    for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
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

}  // namespace
}  // namespace almanac
