#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "dialogue/dialogue.hpp"
#include "report/report.hpp"
#include "error_report.hpp"
#include "fake_console.hpp"

namespace almanac {
namespace {

using testing_support::FakeConsole;
using Outcome = YearEntry::Outcome;

// Decimal entries must fit the signed 32-bit range, while hexadecimal ones after "$" may fill all
// 32 bits and are taken as a two's complement pattern: $7C6 is 7*256 + 12*16 + 6 = 1990, and
// $FFFFFFFF is -1. One sign at most is accepted, and it stands before the "$". Leading zeros do
// not count as overflow.
TEST(YearEntry, ParsesSignsDecimalAndHexadecimal) {
    struct Case {
        std::string entry;
        std::optional<std::int32_t> year;
    };
    const Case cases[] = {
        {"2000", 2000},
        {"+2000", 2000},
        {"-1", -1},
        {"0", 0},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"2147483648", std::nullopt},
        {"-2147483648", INT32_MIN},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999999999999", std::nullopt},
        {"$7C6", 1990},
        {"$7c6", 1990},
        {"-$1", -1},
        {"+$10", 16},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"-$80000000", INT32_MIN},  // negation wraps as two's complement does
        {"$7FFFFFFF", INT32_MAX},
        {"$100000000", std::nullopt},
        {"$00000000000000000000000000FFFF", 65535},
        {"12x", std::nullopt},
        {"12.5", std::nullopt},
        {"12,5", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"-$", std::nullopt},
        {"$G", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"$-1", std::nullopt},
        {"1$", std::nullopt},
        {"x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(parse_year_entry(c.entry), c.year);
    }
}

// The unread text matters as much as the year: the answer key follows the entry's line directly,
// so taking too little or too much of that line would change the answer to the repeat question.
TEST(YearEntry, ReadsOneEntryAndDiscardsTheRestOfItsLine) {
    const std::string zeros(32, '0');
    struct Case {
        std::string input;
        Outcome outcome;
        // Compared in every row, so an invalid entry and the end of input must both leave the year
        // at 0.
        std::int32_t year;
        std::string unread;
    };
    const Case cases[] = {
        {"2000\nn", Outcome::year, 2000, "n"},
        {"\n\n   \n\t2000\nn", Outcome::year, 2000, "n"},  // blank lines are passed over
        {"  1999 and more text\ny", Outcome::year, 1999, "y"},
        {"2001", Outcome::year, 2001, ""},                // the last line may lack its end
        {"12x\nn", Outcome::invalid, 0, "n"},
        {zeros + "15\nn", Outcome::year, 0, "n"},         // only 32 characters are read
        {std::string(33, '1') + "\nn", Outcome::invalid, 0, "n"},
        {"-2147483648 x\n", Outcome::year, INT32_MIN, ""},
        {"", Outcome::end_of_input, 0, ""},
        {" \n \n", Outcome::end_of_input, 0, ""},
        {std::string("\x01\x1f 5\n", 5), Outcome::year, 5, ""},  // every code up to 32 is a blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        FakeConsole console(c.input);
        const YearEntry entry = read_year(console);
        EXPECT_EQ(entry.outcome, c.outcome);
        EXPECT_EQ(entry.year, c.year);
        EXPECT_EQ(console.unread(), c.unread);
        EXPECT_EQ(console.screen, "");
    }
}

// A zero code announces an extended key, whose second code is returned plus 128: "H" is 72, giving
// 200. A zero with nothing after it yields no key but is still consumed. Code 255 must come back
// as 255, not as a negative char.
TEST(AnswerKey, ExtendedKeysConsumeBothCodes) {
    struct Case {
        std::string input;
        std::optional<std::int16_t> key;
    };
    const Case cases[] = {
        {"y", 'y'},
        {"N", 'N'},
        {"\x1b", 27},
        {std::string("\0H", 2), 128 + 72},
        {std::string("\0", 1), std::nullopt},
        {"\xff", 255},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        FakeConsole console(c.input);
        EXPECT_EQ(read_answer_key(console), c.key);
        EXPECT_EQ(console.unread(), "");
    }
}

const std::string STARTUP = std::string(TITLE_TEXT) + "\n" + std::string(ERA_TEXT) + "\n" +
                            std::string(DEVIATION_TEXT) + "\n";
const std::string PROMPT = std::string(YEAR_PROMPT) + "\n";
const std::string QUESTION = std::string(REPEAT_QUESTION) + "\n";

// Runs the report alone on a fresh console, starting at column 0. The dialogue tests that use it
// therefore check the order and spacing around a report, not whether its dates are right.
std::string report_of(std::int32_t year) {
    FakeConsole console;
    report_year(console, year);
    return console.screen;
}

TEST(Dialogue, OneYearThenNo) {
    FakeConsole console("2000\nn");
    EXPECT_EQ(run_dialogue(console), 0);
    EXPECT_EQ(console.screen, STARTUP + PROMPT + "\n" + report_of(2000) + "\n" + QUESTION);
    EXPECT_EQ(console.error_report, "");
}

// Either case of "y" goes on and "x" ends the dialogue just as "n" does. The next year follows the
// answer key with no line end between, as in "y-500".
TEST(Dialogue, YesBringsThePromptAlone) {
    FakeConsole console("2000\ny-500\nY1582\nx");
    EXPECT_EQ(run_dialogue(console), 0);
    EXPECT_EQ(console.screen, STARTUP + PROMPT + "\n" + report_of(2000) + "\n" + QUESTION +
                                  PROMPT + "\n" + report_of(-500) + "\n" + QUESTION + PROMPT +
                                  "\n" + report_of(1582) + "\n" + QUESTION);
}

// The screen stops right after the prompt, without the empty line that precedes a report, and the
// error text goes to the error report instead of the screen.
TEST(Dialogue, InvalidEntryStopsWithError106BeforeAnyDate) {
    FakeConsole console("12x\nn");
    EXPECT_EQ(run_dialogue(console), 106);
    EXPECT_EQ(console.screen, STARTUP + PROMPT);
    EXPECT_TRUE(testing_support::is_error_report(console.error_report, 106)) << console.error_report;
}

// The first two inputs run out at the prompt, the third at the repeat question; both places return
// 0.
TEST(Dialogue, EndOfInputEndsQuietly) {
    for (const std::string input : {"", "\n  \n", "2000\n"}) {
        SCOPED_TRACE(input);
        FakeConsole console(input);
        EXPECT_EQ(run_dialogue(console), 0);
        const std::string expected = input == "2000\n"
            ? STARTUP + PROMPT + "\n" + report_of(2000) + "\n" + QUESTION
            : STARTUP + PROMPT;
        EXPECT_EQ(console.screen, expected);
    }
}

TEST(Dialogue, ReportLayoutAtTheEndOfAYear) {
    // 2000 ends with a lunar cell in the left column, 1582 with one in the
    // right column: then the line break leaves an empty line.
    const std::string end_2000 = report_of(2000);
    // A cell is 40 columns, half the 80-column line, and its trailing blanks count.
    EXPECT_EQ(end_2000.substr(end_2000.size() - 40),
              "new moon at      26 12 2000             ");
    const std::string end_1582 = report_of(1582);
    // One character more than a cell: filling column 80 has already broken the line, so the break
    // before the question adds an empty one.
    EXPECT_EQ(end_1582.substr(end_1582.size() - 41),
              "new moon at      25 12 1582             \n");
}

}  // namespace
}  // namespace almanac
