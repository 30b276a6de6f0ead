#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/cells.hpp"
#include "dialogue/dialogue.hpp"
#include "fake_console.hpp"

namespace almanac {
namespace {

using testing_support::FakeConsole;

TEST(ClockTime, CarriesAndClampsToTheDay) {
    struct Case {
        double hours, minutes;
        double shown_hours, shown_minutes;
    };
    const Case cases[] = {
        {9, 47.83, 9, 48},   {3, 59.64, 4, 0},   {23, 59.5, 24, 0},  {0, -0.31, 0, 0},
        {24, 0.20, 24, 0},   {24, 0, 24, 0},     {0, 0, 0, 0},       {12, 0.4999, 12, 0},
        {3, 59.49, 3, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << ":" << c.minutes);
        const ClockTime shown = clock_time(c.hours, c.minutes);
        EXPECT_EQ(shown.hours, c.shown_hours);
        EXPECT_EQ(shown.minutes, c.shown_minutes);
    }
}

// The whole text of one cell, written where the cell is told to write it
// and nowhere past its end.
std::string cell_text(EventKind kind, const CalendarDate& date, double hours, double minutes) {
    constexpr char untouched = '#';
    std::array<char, SEASONAL_CELL_WIDTH + MAX_YEAR_EXCESS + 8> out;
    out.fill(untouched);
    const std::size_t length = is_lunar(kind) ? put_lunar_cell(out.data(), kind, date)
                                              : put_seasonal_cell(out.data(), kind, date, hours, minutes);
    EXPECT_LE(length, is_lunar(kind) ? LUNAR_CELL_WIDTH + MAX_YEAR_EXCESS
                                     : SEASONAL_CELL_WIDTH + MAX_YEAR_EXCESS);
    for (std::size_t i = length; i < out.size(); ++i) EXPECT_EQ(out[i], untouched) << i;
    return {out.data(), length};
}

// Numbers right-aligned in their fields, a year wider than its field written
// whole, minutes rounded with halves away from zero, and the fixed runs of
// blanks at the end.
TEST(Cells, WholeCellsOfEveryKind) {
    const std::string lunar_end(13, ' ');
    const std::string seasonal_end(46, ' ');
    struct Case {
        EventKind kind;
        CalendarDate date;
        double hours, minutes;
        std::string text;
    };
    const Case cases[] = {
        {EventKind::full_moon, {9, 2, 1990}, 0, 0, "full moon at      9  2 1990             "},
        {EventKind::new_moon, {31, 12, -1}, 0, 0, "new moon at      31 12   -1             "},
        {EventKind::new_moon, {1, 1, -2000}, 0, 0, "new moon at       1  1-2000             "},
        {EventKind::full_moon, {13, 1, 0}, 0, 0, "full moon at     13  1    0             "},
        {EventKind::full_moon, {10, 10, 99999}, 0, 0, "full moon at     10 1099999             "},
        {EventKind::new_moon, {28, 2, -9999}, 0, 0, "new moon at      28  2-9999             "},
        {EventKind::full_moon, {1, 1, 100000}, 0, 0, "full moon at      1  1100000" + lunar_end},
        {EventKind::new_moon, {30, 11, -10000}, 0, 0, "new moon at      30 11-10000" + lunar_end},
        {EventKind::full_moon, {31, 12, INT32_MAX}, 0, 0, "full moon at     31 122147483647" + lunar_end},
        {EventKind::new_moon, {1, 1, INT32_MIN}, 0, 0, "new moon at       1  1-2147483648" + lunar_end},
        {EventKind::vernal_equinox, {20, 3, 2000}, 9, 47.83, "vernal equinox   20  3 2000   9:48" + seasonal_end},
        {EventKind::summer_solstice, {21, 6, 2000}, 3, 58.12, "summer solstice  21  6 2000   3:58" + seasonal_end},
        {EventKind::autumnal_equinox, {23, 9, 1956}, 3, 59.64, "autumnal equinox 23  9 1956   4: 0" + seasonal_end},
        {EventKind::winter_solstice, {23, 12, -3518}, 0, -0.31, "winter solstice  23 12-3518   0: 0" + seasonal_end},
        {EventKind::autumnal_equinox, {21, 9, 4337}, 24, 0.2, "autumnal equinox 21  9 4337  24: 0" + seasonal_end},
        {EventKind::summer_solstice, {25, 6, 0}, 23, 59.5, "summer solstice  25  6    0  24: 0" + seasonal_end},
        {EventKind::winter_solstice, {21, 12, 2000}, 15, 45.53, "winter solstice  21 12 2000  15:46" + seasonal_end},
        {EventKind::vernal_equinox, {1, 1, 1}, 0, 7.4, "vernal equinox    1  1    1   0: 7" + seasonal_end},
        {EventKind::vernal_equinox, {1, 1, 1}, 0, 7.5, "vernal equinox    1  1    1   0: 8" + seasonal_end},
        {EventKind::vernal_equinox, {1, 1, 1}, 10, 2.5, "vernal equinox    1  1    1  10: 3" + seasonal_end},
        {EventKind::vernal_equinox, {1, 1, 1}, 10, 9.5, "vernal equinox    1  1    1  10:10" + seasonal_end},
        {EventKind::vernal_equinox, {1, 1, 1}, 12, 0.49999999999999994, "vernal equinox    1  1    1  12: 0" + seasonal_end},
        {EventKind::vernal_equinox, {20, 3, 100000}, 7, 7.4, "vernal equinox   20  3100000   7: 7" + seasonal_end},
        {EventKind::summer_solstice, {22, 6, INT32_MAX}, 24, 0, "summer solstice  22  62147483647  24: 0" + seasonal_end},
        {EventKind::winter_solstice, {31, 12, INT32_MIN}, 0, 0, "winter solstice  31 12-2147483648   0: 0" + seasonal_end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cell_text(c.kind, c.date, c.hours, c.minutes), c.text);
    }
}

TEST(Cells, ScreenArrangesCellsInTwoColumns) {
    FakeConsole console;
    write_lunar_cell(console, EventKind::full_moon, {1, 1, 2000});
    write_lunar_cell(console, EventKind::new_moon, {2, 1, 2000});
    write_lunar_cell(console, EventKind::full_moon, {3, 1, 2000});
    write_seasonal_cell(console, EventKind::vernal_equinox, {4, 1, 2000}, 1, 2);
    write_lunar_cell(console, EventKind::new_moon, {5, 1, 2000});
    EXPECT_EQ(console.writes, 5);  // one write per cell
    const std::string expected =
        "full moon at      1  1 2000             new moon at       2  1 2000             \n"
        "full moon at      3  1 2000             vernal equinox    4  1 2000   1: 2      \n"
        "                                        new moon at       5  1 2000             \n";
    EXPECT_EQ(console.screen, expected);
    EXPECT_EQ(console.column(), 0);
}

// A wide year shifts every later cell; from column 76 the widest seasonal
// cell crosses two line ends.
TEST(Cells, WideYearsShiftLaterCells) {
    FakeConsole console;
    write_lunar_cell(console, EventKind::full_moon, {1, 1, 100000});
    write_lunar_cell(console, EventKind::new_moon, {2, 1, 100000});
    EXPECT_EQ(console.column(), 2);
    EXPECT_EQ(console.screen.find('\n'), 80u);

    FakeConsole widest;
    write_lunar_cell(widest, EventKind::full_moon, {1, 1, INT32_MIN});
    write_lunar_cell(widest, EventKind::new_moon, {15, 1, INT32_MIN});
    write_lunar_cell(widest, EventKind::full_moon, {30, 1, INT32_MIN});
    write_lunar_cell(widest, EventKind::new_moon, {14, 2, INT32_MIN});
    write_lunar_cell(widest, EventKind::full_moon, {28, 2, INT32_MIN});
    write_seasonal_cell(widest, EventKind::vernal_equinox, {20, 3, INT32_MIN}, 7, 7);
    EXPECT_EQ(widest.column(), 76);
    write_seasonal_cell(widest, EventKind::summer_solstice, {21, 6, INT32_MIN}, 23, 59.2);
    const std::string expected =
        "full moon at      1  1-2147483648             new moon at      15  1-2147483648 \n"
        "            full moon at     30  1-2147483648             new moon at      14  2\n"
        "-2147483648             full moon at     28  2-2147483648             vernal equ\n"
        "inox   20  3-2147483648   7: 7                                              summ\n"
        "er solstice  21  6-2147483648  23:59                                            \n"
        "  ";
    EXPECT_EQ(widest.screen, expected);
    EXPECT_EQ(widest.column(), 2);
}

// FNV-1a, 64 bits: the same on every platform.
std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3U;
    }
    return hash;
}

// The reports of both ends of the 32-bit range and of a long run of random
// years, each followed by a line break as in the dialogue, hash as they
// did when this was written: any change in any byte of any of them shows.
// mt19937's numbers are the same with every standard library.
TEST(Reports, EndsAndRandomYearsKeepEveryByte) {
    std::vector<std::int32_t> years;
    for (std::int32_t i = 0; i < 1000; ++i) {
        years.push_back(INT32_MIN + i);
        years.push_back(INT32_MAX - i);
    }
    std::mt19937 random(20261224);
    for (int i = 0; i < 100000; ++i) {
        years.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(random())));
    }
    FakeConsole console;
    std::uint64_t hash = 0xcbf29ce484222325U;
    for (const std::int32_t year : years) {
        report_year(console, year);
        console.write_line_break();
        hash = fnv1a(hash, console.screen);
        console.screen.clear();
    }
    EXPECT_EQ(hash, 0xD3B6496003877117U);
}

}  // namespace
}  // namespace almanac
