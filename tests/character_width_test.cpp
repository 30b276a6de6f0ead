// The columns a character takes, as terminals and the Windows console draw
// it: from Unicode's East Asian widths and emoji presentation.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "console/character_width.hpp"

namespace almanac {
namespace {

struct Width {
    std::string name;
    std::string bytes;
    int columns;
};

const Width WIDTHS[] = {
    {"a digit", "7", 1},
    {"a letter with an accent", "\xc3\xa9", 1},
    {"the euro sign", "\xe2\x82\xac", 1},
    {"a combining acute accent", "\xcc\x81", 0},
    {"a combining mark that East Asian Width calls wide", "\xe3\x82\x99", 0},
    {"an enclosing circle", "\xe2\x83\x9d", 0},
    {"a variation selector", "\xef\xb8\x8f", 0},
    {"the zero-width joiner", "\xe2\x80\x8d", 0},
    {"the byte-order mark", "\xef\xbb\xbf", 0},
    {"the soft hyphen, which shows", "\xc2\xad", 1},
    {"a Hangul vowel that joins its syllable", "\xe1\x85\xa1", 0},
    {"a Hangul leading consonant", "\xe1\x84\x80", 2},
    {"a Hangul syllable", "\xea\xb0\x80", 2},
    {"an ideograph", "\xe6\xbc\xa2", 2},
    {"an ideograph not yet assigned", "\xe9\xbf\xbf", 2},
    {"a full-width letter", "\xef\xbc\xa1", 2},
    {"a half-width katakana", "\xef\xbd\xb6", 1},
    {"a watch, an emoji in the first plane", "\xe2\x8c\x9a", 2},
    {"a heart, shown as text by default", "\xe2\x9d\xa4", 1},
    {"a grinning face", "\xf0\x9f\x98\x80", 2},
    {"a rocket", "\xf0\x9f\x9a\x80", 2},
    {"an ideograph of the second plane", "\xf0\xa0\x80\x80", 2},
    {"the last code point", "\xf4\x8f\xbf\xbf", 1},
    {"a grinning face cut off", "\xf0\x9f\x98", 1},
    {"a surrogate's form", "\xed\xa0\x80", 1},
    {"an overlong form", "\xe0\x80\x80", 1},
    {"a lone continuation byte", "\x80", 1},
};

TEST(CharacterWidth, IsUnicodesWidth) {
    for (const Width& w : WIDTHS) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(utf8_width(w.bytes), w.columns);
    }
}

// Only the POSIX console reads its characters as the user's locale says.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define ALMANAC_WIDTHS_BY_LOCALE
#endif

// The console's widths, the line entry's and the screen record's, are the
// same table's: on POSIX in a UTF-8 locale.
TEST(CharacterWidth, OfTheConsoleIsUnicodesWidth) {
#ifdef ALMANAC_WIDTHS_BY_LOCALE
    const char* const before = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = before != nullptr ? before : "C";
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
#endif
    for (const Width& w : WIDTHS) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(character_width(w.bytes), w.columns);
    }
#ifdef ALMANAC_WIDTHS_BY_LOCALE
    std::setlocale(LC_CTYPE, saved.c_str());
#endif
}

#ifdef ALMANAC_WIDTHS_BY_LOCALE
// In a locale that is not UTF-8, the bytes are not read as UTF-8.
TEST(CharacterWidth, OfTheConsoleInALocaleNotUtf8) {
    const char* const before = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = before != nullptr ? before : "C";
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(character_width("\xe6\xbc\xa2"), 1);
    EXPECT_EQ(character_width("\xf0\x9f\x98\x80"), 1);
    EXPECT_EQ(character_width("7"), 1);
    std::setlocale(LC_CTYPE, saved.c_str());
}
#endif

}  // namespace
}  // namespace almanac
