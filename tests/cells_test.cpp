#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <climits>
#include <string>

#include "dialogue/cells.hpp"
#include "fake_console.hpp"

namespace almanac {
namespace {

using testing_support::FakeConsole;

std::string integer_field(std::int64_t value, std::size_t width) {
    CellText cell;
    append_integer_field(cell, value, width);
    return std::string(cell.view());
}

std::string real_field(double value, std::size_t width) {
    CellText cell;
    append_real_field(cell, value, width);
    return std::string(cell.view());
}

TEST(Fields, IntegersAreRightAlignedAndNeverCut) {
    struct Case {
        std::int64_t value;
        std::size_t width;
        std::string text;
    };
    const Case cases[] = {
        {9, 2, " 9"},        {2, 3, "  2"},      {1990, 5, " 1990"},   {-1, 5, "   -1"},
        {-2000, 5, "-2000"}, {100000, 5, "100000"}, {0, 2, " 0"},      {31, 2, "31"},
        {INT32_MIN, 5, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(integer_field(c.value, c.width), c.text);
    }
}

TEST(Fields, RealsRoundHalvesAwayFromZeroAndKeepTheSign) {
    struct Case {
        double value;
        std::size_t width;
        std::string text;
    };
    const Case cases[] = {
        {0, 4, "   0"},     {24, 4, "  24"},   {7.4, 2, " 7"},   {7.5, 2, " 8"},
        {0.5, 2, " 1"},     {2.5, 2, " 3"},    {9.5, 2, "10"},   {0.49999999999999994, 2, " 0"},
        {-0.3, 2, "-0"},    {-0.6, 2, "-1"},   {-0.3, 4, "  -0"}, {-0.0, 2, " 0"},
        {59.64, 2, "60"},   {123.5, 2, "124"}, {1e20, 2, "100000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(real_field(c.value, c.width), c.text);
    }
}

// Whole values past 2^53 print exactly, digit for digit as the standard
// library prints them.
TEST(Fields, HugeRealsPrintExactly) {
    for (const double value : {9007199254740992.0, 9007199254740994.0, 1e20, 123456789e30, 0x1p200,
                               0x1.fffffffffffffp400, 1e150, -1e25}) {
        SCOPED_TRACE(value);
        std::array<char, 400> text{};
        const auto end = std::to_chars(text.data(), text.data() + text.size(), value,
                                       std::chars_format::fixed, 0).ptr;
        EXPECT_EQ(real_field(value, 2), std::string(text.data(), end));
    }
}

TEST(Fields, ClockTimeCarriesAndClampsToTheDay) {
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

TEST(Cells, LunarCellsAreFortyColumns) {
    struct Case {
        EventKind kind;
        CalendarDate date;
        std::string text;
    };
    const Case cases[] = {
        {EventKind::full_moon, {9, 2, 1990}, "full moon at      9  2 1990             "},
        {EventKind::new_moon, {31, 12, -1}, "new moon at      31 12   -1             "},
        {EventKind::new_moon, {1, 1, -2000}, "new moon at       1  1-2000             "},
        {EventKind::full_moon, {1, 1, 100000}, "full moon at      1  1100000             "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lunar_cell(c.kind, c.date).view(), c.text);
    }
}

TEST(Cells, SeasonalCellsAreEightyColumns) {
    const std::string blanks(46, ' ');
    struct Case {
        EventKind kind;
        CalendarDate date;
        double hours, minutes;
        std::string text;
    };
    const Case cases[] = {
        {EventKind::vernal_equinox, {20, 3, 2000}, 9, 47.83, "vernal equinox   20  3 2000   9:48"},
        {EventKind::summer_solstice, {21, 6, 2000}, 3, 58.12, "summer solstice  21  6 2000   3:58"},
        {EventKind::autumnal_equinox, {23, 9, 1956}, 3, 59.64, "autumnal equinox 23  9 1956   4: 0"},
        {EventKind::winter_solstice, {23, 12, -3518}, 0, -0.31, "winter solstice  23 12-3518   0: 0"},
        {EventKind::autumnal_equinox, {21, 9, 4337}, 24, 0.2, "autumnal equinox 21  9 4337  24: 0"},
        {EventKind::winter_solstice, {21, 12, 2000}, 15, 45.53, "winter solstice  21 12 2000  15:46"},
        {EventKind::vernal_equinox, {20, 3, 100000}, 7, 7.4, "vernal equinox   20  3100000   7: 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(seasonal_cell(c.kind, c.date, c.hours, c.minutes).view(), c.text + blanks);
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

TEST(Cells, WideNumberShiftsLaterCells) {
    FakeConsole console;
    write_lunar_cell(console, EventKind::full_moon, {1, 1, 100000});
    write_lunar_cell(console, EventKind::new_moon, {2, 1, 100000});
    EXPECT_EQ(console.column(), 2);
    EXPECT_EQ(console.screen.find('\n'), 80u);
}

}  // namespace
}  // namespace almanac
