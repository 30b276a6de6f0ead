// The console's record of what the terminal shows: the line written again
// from it is what the terminal shows of the line, to the cursor.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "console/screen_record.hpp"

namespace almanac {
namespace {

struct Shown {
    std::string previous;
    std::string current;
};

// Feeds the writes in turn, as the terminal took them.
Shown record(const std::vector<std::string>& writes) {
    ScreenRecord shown;
    for (const std::string& w : writes) shown.take(w);
    std::string previous(ScreenRecord::DRAWN_BYTES, '\0');
    std::string current(ScreenRecord::DRAWN_BYTES, '\0');
    previous.resize(shown.draw_previous(previous));
    current.resize(shown.draw_current(current));
    return {previous, current};
}

TEST(ScreenRecord, DrawsTheLinesAsTheTerminalShowsThem) {
    const char* const before = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = before != nullptr ? before : "C";
    // On POSIX the widths are read as UTF-8's in a UTF-8 locale. Under
    // qemu-user on a target of the other byte order the host's compiled
    // locales cannot be read; the rows that need one are left out there.
#ifdef _WIN32
    const bool widths_known = true;
#else
    const bool widths_known = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
#endif
    const std::string wide = "\xe5\xb9\xb4";  // two columns
    const std::string accent = "\xcc\x81";   // combining
    const auto accents = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += accent;
        return text;
    };
    const auto accents_on = [&](const std::string& letter, int count) {
        std::vector<std::string> writes{letter};
        for (int i = 0; i < count; ++i) writes.push_back(accent);
        return writes;
    };
    // A line of `columns` columns written over `times` times from its start:
    // "z"s last.
    const auto overwritten = [](int columns, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += "\r" + std::string(static_cast<std::size_t>(columns), i + 1 < times ? 'y' : 'z');
        }
        return text;
    };
    struct Case {
        std::string name;
        std::vector<std::string> writes;
        Shown expected;
        bool needs_widths = false;
    };
    const Case cases[] = {
        {"a lone continuation byte is a character of its own",
         {"Prompt\n", "2", "\x80", "\b \b", "000"}, {"Prompt", "2000"}},
        {"only the last two lines of one write", {"one\ntwo\nthree\nfo", "ur"}, {"three", "four"}},
        {"a wide character erased column by column", {wide, wide, "\b \b\b \b"}, {"", wide}, true},
        {"an emoji beyond the first plane is wide too", {"200", "\xf0\x9f\x98\x80", "\b \b\b \b"}, {"", "200"}, true},
        {"a wide character split over two writes", {"1" + wide.substr(0, 2), wide.substr(2)}, {"", "1" + wide},
         true},
        {"a combining accent joins its letter", {"e" + accent, "x\b \b"}, {"", "e" + accent}, true},
        {"an accent erased with its letter", {"ae" + accent, "\b \b"}, {"", "a"}, true},
        {"thirty accents on a letter, one write each", accents_on("e", 30), {"", "e" + accents(30)}, true},
        {"an accent on the blank left of a wide character's right half written over",
         {wide, "\b", "y", "\b", accent, "z"}, {"", " " + accent + "z"}, true},
        {"a line's bytes packed when overwriting fills them",
         {std::string(40, 'a'), overwritten(40, 30), "e", accents(20)},
         {"", std::string(40, 'z') + "e" + accents(20)}, true},
        {"a broken-off character before an ASCII one", {"\xc3" "0"}, {"", "\xc3" "0"}},
        {"a surrogate's bytes are a column each", {"\xed\xa0\x80", "\b \b"}, {"", "\xed\xa0"}},
        {"so are an overlong form's", {"\xe0", "\x80", "\x80", "\b \b"}, {"", "\xe0\x80"}},
        {"a carriage return and blanks empty the line", {"12345\r     \r", "ab"}, {"", "ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_widths && !widths_known) continue;
        const Shown got = record(c.writes);
        EXPECT_EQ(got.previous, c.expected.previous);
        EXPECT_EQ(got.current, c.expected.current);
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    if (!widths_known) GTEST_SKIP() << "no C.UTF-8 locale: the rows of wide and combining characters were left out";
}

}  // namespace
}  // namespace almanac
