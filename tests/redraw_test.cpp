// What a terminal console writes again after a stop or a resize: drawn
// from what the dialogue waits under and the entry as the line editor
// holds it, in the middle of typing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/keys.hpp"
#include "console/line_entry.hpp"
#include "console/redraw.hpp"
#include "fake_console.hpp"

namespace almanac {
namespace {

constexpr EditingCharacters TERMINAL_DEFAULTS{0x7F, 0x17, 0x15};
constexpr std::string_view PROMPT = "Enter year";

Key typed(char c) { return {false, 0, {static_cast<std::uint8_t>(c), 0, 0, 0}, 1, Paste::none}; }

// The dialogue writes the prompt on a line of its own and waits for an
// entry; once `before` is typed, the terminal is given back to the console
// (whole: after a stop; else after a resize) and the redraw is made.
std::string redraw_while_typing(const std::string& before, bool whole, LineEmptying emptying) {
    testing_support::FakeConsole console;
    Redraw redraw;
    const std::string shown = std::string{PROMPT} + "\n";
    redraw.taken(shown);
    LineEntry entry;
    std::string made;
    std::size_t next = 0;
    static_cast<void>(redraw.begin_wait());
    static_cast<void>(entry.next_char(console, TERMINAL_DEFAULTS, 80, [&]() -> std::optional<Key> {
        if (next < before.size()) return typed(before[next++]);
        // The echo not yet taken is in the redraw: the console drops it.
        EXPECT_TRUE(redraw.prepare(whole, entry, true, emptying));
        made = std::string{redraw.pending()};
        return typed('\r');
    }));
    redraw.end_wait();
    return made;
}

TEST(Redraw, ThePromptAndTheEntryAsTheEditorHoldsIt) {
    struct Row {
        std::string name;
        std::string typed;
        bool whole;
        LineEmptying emptying;
        std::string expected;
    };
    const Row rows[] = {
        {"a stop, erase-in-line", "20", true, {80, true}, "\r\x1b[KEnter year\n\r\x1b[K20"},
        {"a stop, blanks across all but the last column", "-5", true, {6, false},
         "\r     \rEnter year\n\r     \r-5"},
        {"an erased character is not written again", "12\x7f", true, {80, true},
         "\r\x1b[KEnter year\n\r\x1b[K1"},
        {"a resize: the entry's line alone", "1999", false, {80, true}, "\r\x1b[K1999"},
        {"a stop before anything is typed", "", true, {80, true}, "\r\x1b[KEnter year\n\r\x1b[K"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(redraw_while_typing(row.typed, row.whole, row.emptying), row.expected);
    }
}

// While the dialogue waits for nothing, the cursor's line is written again
// as the terminal took it; on an empty line the redraw waits for the wait.
TEST(Redraw, TheCursorsLineOutsideAWait) {
    Redraw redraw;
    redraw.taken("Enter year\n2000\n\nnew moon at");
    EXPECT_FALSE(redraw.prepare(true, LineEntry{}, true, {80, true}));
    EXPECT_EQ(redraw.pending(), "\r\x1b[Knew moon at");

    redraw.taken(" 13  1\n");
    redraw.wrote(redraw.pending().size());
    EXPECT_FALSE(redraw.prepare(true, LineEntry{}, true, {80, true}));
    EXPECT_EQ(redraw.pending(), "");
    redraw.after_write();
    redraw.taken("Do you want another year?\n");
    // Written since: no redraw owed at the wait.
    EXPECT_FALSE(redraw.begin_wait());
    redraw.end_wait();

    EXPECT_FALSE(redraw.prepare(true, LineEntry{}, true, {80, true}));
    EXPECT_TRUE(redraw.begin_wait());
}

}  // namespace
}  // namespace almanac
