// What a terminal console writes again after a stop or a resize: drawn
// from what the dialogue waits under and the entry as the line editor
// holds it, in the middle of typing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/keys.hpp"
#include "console/line_entry.hpp"
#include "console/redraw.hpp"
#include "fake_console.hpp"

namespace almanac {
namespace {

constexpr EditingCharacters TERMINAL_DEFAULTS{0x7F, 0x17, 0x15};
constexpr std::string_view PROMPT = "Enter year";

Key typed(char c) { return {false, 0, {static_cast<std::uint8_t>(c), 0, 0, 0}, 1, Paste::none}; }

// What gives the terminal back to the console: a stop, or a resize to a
// width, which the terminal is taken to have reflowed its lines to.
struct Occasion {
    bool stop;
    LineEmptying emptying;
};
constexpr Occasion stop(LineEmptying emptying) { return {true, emptying}; }
constexpr Occasion resize(LineEmptying emptying) { return {false, emptying}; }

// The dialogue writes the prompt on a line of its own and waits for an
// entry; once `before` is typed, the terminal is given back to the console
// and the redraw is made. Then each key of `after` is typed, and where the
// entry reaches the margin its echo is the entry written again: the
// redraws, in turn.
std::vector<std::string> redraws_while_typing(const std::string& before, Occasion occasion,
                                              const std::string& after = "") {
    testing_support::FakeConsole console;
    Redraw redraw;
    const std::string shown = std::string{PROMPT} + "\n";
    redraw.taken(shown);
    LineEntry entry;
    const LineEmptying emptying = occasion.emptying;
    std::vector<std::string> made;
    const auto prepare = [&](bool whole) {
        // The echo not yet taken is in the redraw: the console drops it.
        EXPECT_TRUE(redraw.prepare(whole, entry, "", emptying));
        made.emplace_back(redraw.pending());
    };
    std::size_t next = 0;
    std::size_t edits = 0;
    static_cast<void>(redraw.begin_wait());
    static_cast<void>(entry.next_char(console, TERMINAL_DEFAULTS, 80, [&]() -> std::optional<Key> {
        if (next < before.size()) return typed(before[next++]);
        if (next == before.size()) {
            ++next;
            if (!occasion.stop) {
                entry.adapt(TERMINAL_DEFAULTS, emptying.columns);
                redraw.reflowed(entry, emptying);
            }
            prepare(occasion.stop);
        } else if (redraw.entry_reaches_margin(entry, emptying)) {
            prepare(false);
        } else if (edits > 0) {
            made.emplace_back("(echoed)");
        }
        if (edits < after.size()) return typed(after[edits++]);
        return typed('\r');
    }));
    redraw.end_wait();
    return made;
}

std::string redraw_while_typing(const std::string& before, Occasion occasion) {
    const std::vector<std::string> made = redraws_while_typing(before, occasion);
    return made.empty() ? "" : made.front();
}

TEST(Redraw, ThePromptAndTheEntryAsTheEditorHoldsIt) {
    struct Row {
        std::string name;
        std::string typed;
        Occasion occasion;
        std::string expected;
    };
    const Row rows[] = {
        {"a stop, erase-in-line", "20", stop({80, true}), "\r\x1b[KEnter year\n\r\x1b[K20"},
        {"a stop, blanks across all but the last column", "-5", stop({6, false}),
         "\r     \rEnter year\n\r     \r-5"},
        {"an erased character is not written again", "12\x7f", stop({80, true}),
         "\r\x1b[KEnter year\n\r\x1b[K1"},
        {"a resize: the entry's line alone", "1999", resize({80, true}), "\r\x1b[K1999"},
        {"a stop before anything is typed", "", stop({80, true}), "\r\x1b[KEnter year\n\r\x1b[K"},
        // The terminal's copy of the entry, reflowed, ends a row below its
        // first: the cursor goes up there and the screen below is emptied.
        {"a resize that wraps the entry", "12345678", resize({5, true}), "\r\x1b[1A\x1b[J12345678"},
        {"a resize that wraps the entry twice", "-2000", resize({2, true}), "\r\x1b[2A\x1b[J-2000"},
        {"an entry that fills the row waits at its margin", "1234", resize({4, true}), "\r\x1b[K1234"},
        {"a dumb terminal keeps its blanks", "12345678", resize({5, false}), "\r    \r12345678"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(redraw_while_typing(row.typed, row.occasion), row.expected);
    }
}

// Once a resize has wrapped the entry, each erasure writes it again from its
// first row, until it ends short of the margin and its echo does.
TEST(Redraw, EachEditOfAWrappedEntryWritesItAgain) {
    // "12345" fills the row and leaves the cursor waiting at the margin.
    const std::vector<std::string> expected = {
        "\r\x1b[1A\x1b[J1234567", "\r\x1b[1A\x1b[J123456", "\r\x1b[1A\x1b[J12345",
        "\r\x1b[K1234", "(echoed)", "(echoed)",
    };
    const std::vector<std::string> made =
        redraws_while_typing("12345678", resize({5, true}), "\x7f\x7f\x7f\x7f\x7f\x7f");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(std::vector<std::string>(made.begin() + 1, made.end()), expected);
}

// While the dialogue waits for nothing, the cursor's line is written again
// as the terminal took it; on an empty line the redraw waits for the wait.
TEST(Redraw, TheCursorsLineOutsideAWait) {
    Redraw redraw;
    redraw.taken("Enter year\n2000\n\nnew moon at");
    EXPECT_FALSE(redraw.prepare(true, LineEntry{}, "", {80, true}));
    EXPECT_EQ(redraw.pending(), "\r\x1b[Knew moon at");

    redraw.taken(" 13  1\n");
    redraw.wrote(redraw.pending().size());
    EXPECT_FALSE(redraw.prepare(true, LineEntry{}, "", {80, true}));
    EXPECT_EQ(redraw.pending(), "");
    redraw.after_write();
    redraw.taken("Do you want another year?\n");
    // Written since: no redraw owed at the wait.
    EXPECT_FALSE(redraw.begin_wait());
    redraw.end_wait();

    EXPECT_FALSE(redraw.prepare(true, LineEntry{}, "", {80, true}));
    EXPECT_TRUE(redraw.begin_wait());
}

}  // namespace
}  // namespace almanac
