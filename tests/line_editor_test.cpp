#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "console/character_width.hpp"
#include "console/keys.hpp"
#include "console/line_editor.hpp"

namespace almanac {
namespace {

constexpr EditingCharacters TERMINAL_DEFAULTS{0x7F, 0x17, 0x15};  // Delete, Ctrl-W, Ctrl-U

struct Edited {
    std::string entry;
    std::string echo;  // what the console writes: "\b \b" an erased character, "\n" the end
    bool ended = false;
};

// Types the bytes, decoded into keys, into an editor of the given width.
Edited type(const std::string& bytes, std::size_t width,
            EditingCharacters characters = TERMINAL_DEFAULTS) {
    LineEditor editor;
    editor.begin(characters, width);
    KeyDecoder decoder;
    Edited out;
    const auto take = [&](const Key& key) {
        const LineEditor::Edit edit = editor.take(key, character_width(key.text()));
        for (std::size_t i = 0; i < edit.erased; ++i) out.echo += "\b \b";
        out.echo += edit.typed;
        if (edit.ended) {
            out.echo += "\n";
            out.ended = true;
        }
    };
    for (std::size_t i = 0; i < bytes.size() && !out.ended;) {
        const KeyDecoder::Step step = decoder.feed(static_cast<std::uint8_t>(bytes[i]));
        if (step.byte_used) ++i;
        if (step.key) take(*step.key);
    }
    if (const auto key = decoder.finish(); key && !out.ended) take(*key);
    out.entry = std::string(editor.text());
    return out;
}

TEST(LineEditor, EditsAsTheTerminalWould) {
    struct Case {
        std::string name;
        std::string typed;
        std::size_t width;
        Edited expected;
    };
    const std::string e_acute = "\xc3\xa9";
    const Case cases[] = {
        {"digits and Enter", "2000\r", 79, {"2000", "2000\n", true}},
        {"a line feed ends too", "19\n99", 79, {"19", "19\n", true}},
        {"erase on an empty entry", "\x7f\b1", 79, {"1", "1"}},
        {"erase, backspace", "123\x7f\b4", 79, {"14", "123\b \b\b \b4"}},
        {"the width limit", "12345", 3, {"123", "123"}},
        {"erase frees a column at the limit", "123\x7f" "45", 3, {"124", "123\b \b4"}},
        {"control characters ignored", "1\x01\x1a\t\x07" "2", 79, {"12", "12"}},
        {"extended keys ignored", "1\x1b[A\x1b[3~2", 79, {"12", "12"}},
        {"word erase: the word and the blanks after it", "12 34  \x17", 79,
         {"12 ", "12 34  \b \b\b \b\b \b\b \b"}},
        {"word erase twice", "12 34\x17\x17", 79, {"", "12 34\b \b\b \b\b \b\b \b\b \b"}},
        {"word erase on an empty entry", "\x17", 79, {"", ""}},
        {"kill", "12 34\x15" "5", 79, {"5", "12 34\b \b\b \b\b \b\b \b\b \b5"}},
        {"a character of two bytes is one column", "1" + e_acute + "2", 3,
         {"1" + e_acute + "2", "1" + e_acute + "2"}},
        {"erase takes back all its bytes", "1" + e_acute + "\x7f" "2", 79, {"12", "1" + e_acute + "\b \b2"}},
        {"word erase over characters of several bytes", "1 " + e_acute + "\xe2\x82\xac\x17", 79,
         {"1 ", "1 " + e_acute + "\xe2\x82\xac\b \b\b \b"}},
        {"bytes that are no character are a stand-in each", "1\xc0\x80" "2\xc3" "\x7f", 79,
         {"1??2", "1??2?\b \b"}},
        {"a form cut off by a digit is one stand-in", "1\xe2\x82" "2", 79, {"1?2", "1?2"}},
        {"a cut-off form erased as one column", "1\xe2\x82" "2\x7f\x7f", 79, {"1", "1?2\b \b\b \b"}},
        {"four bytes cut off by a digit", "\xf0\x9f\x98" "1", 79, {"?1", "?1"}},
        {"a cut-off form before a whole character", "\xf0\x9f\x98\xe2\x82\xac", 79,
         {"?\xe2\x82\xac", "?\xe2\x82\xac"}},
        {"a cut-off form at the end of input", "1\xf0\x9f\x98", 79, {"1?", "1?"}},
        {"a cut-off form in a paste", "\x1b[200~\xe2\x82" "2\x1b[201~", 79, {"?2", "?2"}},
        {"a paste's printable text is typed, its controls are not",
         "1\x1b[200~2\r\x7f\x1b" "3\x1b[201~\r", 79, {"123", "123\n", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Edited got = type(c.typed, c.width);
        EXPECT_EQ(got.entry, c.expected.entry);
        EXPECT_EQ(got.echo, c.expected.echo);
        EXPECT_EQ(got.ended, c.expected.ended);
    }
}

// Combining characters join the character before them, however many come
// (a paste): erasing it takes back every byte of it, none left behind.
TEST(LineEditor, EraseTakesBackACharacterWithAllItsCombiningOnes) {
    const auto key_of = [](std::string_view bytes) {
        Key key{false, 0, {}, static_cast<std::uint8_t>(bytes.size()), Paste::none};
        std::copy(bytes.begin(), bytes.end(), key.bytes.begin());
        return key;
    };
    const Key accent = key_of("\xcc\x81");
    LineEditor editor;
    editor.begin(TERMINAL_DEFAULTS, 79);
    static_cast<void>(editor.take(key_of("1"), 1));
    static_cast<void>(editor.take(key_of("e"), 1));
    for (int i = 0; i < 150; ++i) static_cast<void>(editor.take(accent, 0));
    const LineEditor::Edit erase = editor.take(key_of("\x7f"), 1);
    EXPECT_EQ(erase.erased, 1U);
    EXPECT_EQ(editor.text(), "1");
}

// The editing characters are the terminal's, whatever they are; one not set
// (0) is no character at all.
TEST(LineEditor, TakesTheTerminalsEditingCharacters) {
    const EditingCharacters moved{'#', 0x05, '@'};
    EXPECT_EQ(type("12#3", 79, moved).entry, "13");
    EXPECT_EQ(type("1 2\x05", 79, moved).entry, "1 ");
    EXPECT_EQ(type("12@3", 79, moved).entry, "3");
    const EditingCharacters none{0, 0, 0};
    EXPECT_EQ(type("12\x17\x15\b", 79, none).entry, "1");  // Backspace erases still
}

}  // namespace
}  // namespace almanac

namespace almanac {
namespace {

// The editing characters and the width taken afresh in the middle of an
// entry (the terminal's settings changed while the program was stopped):
// the new characters edit from then on, and what was typed stays whole in
// a narrower width, which takes nothing more.
TEST(LineEditor, AdaptsToTheTerminalMidEntry) {
    const auto key_of = [](char c) { return Key{false, 0, {static_cast<std::uint8_t>(c)}, 1, Paste::none}; };
    LineEditor editor;
    editor.begin(TERMINAL_DEFAULTS, 79);
    for (const char c : std::string_view("2001")) static_cast<void>(editor.take(key_of(c), 1));
    editor.adapt({'x', 0, 0x0b}, 3);
    EXPECT_EQ(editor.text(), "2001");
    EXPECT_EQ(editor.take(key_of('5'), 1).typed, "");  // no room in 3 columns
    EXPECT_EQ(editor.take(key_of('x'), 1).erased, 1u);
    EXPECT_EQ(editor.take(key_of('\x15'), 1).erased, 0u);  // Ctrl-U kills no more
    EXPECT_EQ(editor.text(), "200");
    editor.adapt({'x', 0, 0x0b}, 79);
    EXPECT_EQ(editor.take(key_of('0'), 1).typed, "0");
    EXPECT_EQ(editor.take(key_of('\x0b'), 1).erased, 4u);
    EXPECT_EQ(editor.text(), "");
}

}  // namespace
}  // namespace almanac
