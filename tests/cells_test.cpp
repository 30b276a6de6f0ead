#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "report/report.hpp"
#include "dialogue/dialogue.hpp"
#include "fake_console.hpp"

namespace almanac {
namespace {

using testing_support::FakeConsole;

TEST(ClockTime, CarriesAndClampsToTheDay) {
    struct Case {
        double hours, minutes;
        int shown_hours, shown_minutes;
    };
    // The carry and the limits meet here: 3:59.64 rounds to 60 minutes and becomes 4:00, 23:59.5
    // becomes 24:00, and 24:00.20 rounds back to 24:00. The -0.31 must come out as plain 0, and
    // 59.49 must stay 59 with no carry.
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

// The whole text of one cell, as the report writes it.
std::string cell_text(EventKind kind, const CalendarDate& date, double hours, double minutes) {
    YearCells cells(date.year);
    const YearCells::DateText shown = YearCells::date_text(date.day, date.month);
    return std::string(is_lunar(kind) ? cells.lunar(kind, shown) : cells.seasonal(kind, shown, {hours, minutes}));
}

// Numbers right-aligned in their fields, a year wider than its field written
// whole, minutes rounded with halves away from zero, and the fixed runs of
// blanks at the end.
TEST(Cells, WholeCellsOfEveryKind) {
    // Label 17, day 2, month 3 and year 5 take 27 of a lunar cell's 40 columns, which leaves 13. A
    // wider year doesn't eat into these blanks: 100000 makes the cell 41 long.
    const std::string lunar_end(13, ' ');
    // A seasonal cell has 7 more columns for the time, 34 in all, which leaves 46 of its 80.
    const std::string seasonal_end(46, ' ');
    struct Case {
        EventKind kind;
        CalendarDate date;
        double hours, minutes;
        std::string text;
    };
    // The years lie on both sides of the field's limit: 99999 and -9999 fill its 5 columns, 100000
    // and -10000 exceed it by one, and -2147483648 by six. Among the minutes, 2.5 must give 3,
    // where rounding halves to even would give 2. The value 0.49999999999999994 is just below a
    // half and must give 0; adding 0.5 and cutting off the fraction would give 1, because the sum
    // itself rounds to 1.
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
        // The expected text names the case, also for the checks that fail inside cell_text.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cell_text(c.kind, c.date, c.hours, c.minutes), c.text);
    }
}

// Four lunar cells of 40 and one seasonal cell of 80 make 240 columns, three full rows. The
// seasonal cell starts in the right half of the second row, and its trailing blanks fill the left
// half of the third, so the last moon lands on the right.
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
    // The third row is exactly full: its break has been made already, and the column is back at 0.
    EXPECT_EQ(console.column(), 0);
}

// A wide year shifts every later cell; from column 76 the widest seasonal
// cell crosses two line ends.
TEST(Cells, WideYearsShiftLaterCells) {
    FakeConsole console;
    write_lunar_cell(console, EventKind::full_moon, {1, 1, 100000});
    write_lunar_cell(console, EventKind::new_moon, {2, 1, 100000});
    // Two cells of 41 columns make 82, so the last two blanks fall on the second row.
    EXPECT_EQ(console.column(), 2);
    EXPECT_EQ(console.screen.find('\n'), 80u);

    FakeConsole widest;
    write_lunar_cell(widest, EventKind::full_moon, {1, 1, INT32_MIN});
    write_lunar_cell(widest, EventKind::new_moon, {15, 1, INT32_MIN});
    write_lunar_cell(widest, EventKind::full_moon, {30, 1, INT32_MIN});
    write_lunar_cell(widest, EventKind::new_moon, {14, 2, INT32_MIN});
    write_lunar_cell(widest, EventKind::full_moon, {28, 2, INT32_MIN});
    write_seasonal_cell(widest, EventKind::vernal_equinox, {20, 3, INT32_MIN}, 7, 7);
    // Five lunar cells of 46 and a seasonal one of 86 make 316 columns, which is three rows of 80
    // and 76 more.
    EXPECT_EQ(widest.column(), 76);
    // Of its 86 columns, 4 end the current row, 80 fill the next one and 2 are left over.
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
        // Without the cast a negative char would be widened with its sign and change the upper
        // bits too, on platforms where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3U;
    }
    return hash;
}

// The reports of both ends of the 32-bit range and of a long run of random
// years, each followed by a line break as in the dialogue, hash as they
// did when this was written: any change in any byte of any of them shows.
// The hash runs on over all of them and is pinned after each block of a
// thousand years, so that a change names the first block it is in and that
// block's first year. mt19937's numbers are the same with every standard
// library.
TEST(Reports, EndsAndRandomYearsKeepEveryByte) {
    std::vector<std::int32_t> years;
    // Takes the years from both ends in turn, inward, so the first two blocks hold the 1000 lowest
    // and the 1000 highest years.
    for (std::int32_t i = 0; i < 1000; ++i) {
        years.push_back(INT32_MIN + i);
        years.push_back(INT32_MAX - i);
    }
    // The fixed seed gives the same years in each run; another one would change the pinned values
    // from the third block on.
    std::mt19937 random(20261224);
    for (int i = 0; i < 100000; ++i) {
        // The generator's result type may be wider than 32 bits though its values are not. The
        // casts map the upper half of them to negative years.
        years.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(random())));
    }
    constexpr std::size_t BLOCK = 1000;
    // Each value covers its own block and all blocks before it, so a changed byte alters the later
    // values too, and the last one stands for the whole run. The order of the years matters for
    // the same reason.
    const std::uint64_t pinned[] = {
        0x64B861BD80934617U, 0x4879E2028696A577U, 0xBA06AD80247F60E6U,
        0x22330238A3A5F16DU, 0x1DB793BE714C991BU, 0x4FBDD65A0FD24124U,
        0xD0743545B020FE75U, 0x1583EBD9C9207246U, 0xC19A88A16578202FU,
        0x8CD5FA9120462058U, 0x5217DBC571571DABU, 0x725A4597BC852D9EU,
        0x81BF668EA2705634U, 0xEE192608005BB361U, 0x74F7962BA3D8A0B3U,
        0x5C2B95AB1EED5C69U, 0xD1C2C05174819C5FU, 0xEA302FE16E5E333DU,
        0xB836C0E5569B4765U, 0x80BC4B425D9F439FU, 0x6C00A067B994C7DBU,
        0x11388A44547ACB2AU, 0x76A8E13D5A1F0320U, 0x3EF3101590BAEFABU,
        0x8F243085A1D5AAF5U, 0xBB771692C13808DEU, 0x33C9B049496C39C3U,
        0x80835068AE9B39E3U, 0x12B75B7C0750AD33U, 0x0E716AC19198E083U,
        0x2ADBB18AF4D18414U, 0xE14BBCF033B678A9U, 0xF90E048F4FB5F4B0U,
        0x42710964B3BA9BBAU, 0xD20881CF58CAD77CU, 0xE22483DBC344CB00U,
        0xF47B9A5EC508BA57U, 0xD43BCF370A1DBEA9U, 0x95FD065EB02187C3U,
        0x293229DEB92BEE62U, 0x9FBD0D2953523D8CU, 0x833FF45CF094DAA9U,
        0x35A5D05DE3780010U, 0x037FE8AB5F8BA350U, 0x0E97AA774DC24372U,
        0xCEF7694DD7E43825U, 0x12F8BB76E609F090U, 0x67F02A27543BE481U,
        0xAABB3353C5AC8141U, 0x42378DC8D60CE58BU, 0x04EA24905ACEDE98U,
        0x3EED15CCC9132D33U, 0x41190AD4EF5B97B2U, 0xF3E78B64CD62035FU,
        0x835294E6A54703AEU, 0xADE52DEE9370BF43U, 0x505BEBE73DD67865U,
        0x99625F9B383F58B8U, 0xF98C2F3C9C0E0CBDU, 0xADF8DD5AC4A5C5C5U,
        0xE4C649F1A3BF7CCBU, 0xA0C7A0C4777CB946U, 0xBFF8E75C217512ADU,
        0xFA69634C41807E39U, 0x732165015C6EABB5U, 0x35EFB765014668C8U,
        0xC51DE1939A536DEBU, 0x5EC09D0D13B38C23U, 0xDF8CB75729F8A76AU,
        0xDC1C0DDB0205CB75U, 0x552BC8E71742073CU, 0x300CAB7C476D0DF2U,
        0xE61AEF8CAF8ACD37U, 0xEA64D010BC715DB6U, 0x03608BBF304A8A06U,
        0x17C7B9B2BC3E986CU, 0xE238981907B43CF4U, 0x57053648FD69C4A6U,
        0xE37D0F8DE3CFEA68U, 0xB788678F7405F4A9U, 0x1E858F5F115D8B7EU,
        0x504171FC992ACF9EU, 0x54FCE2C30E4CAA6AU, 0xA7B26B2D9A856535U,
        0x1DB8F1E67AD388E2U, 0x902084CA800C75CFU, 0x7EBAE5815CF80265U,
        0x9A2061832CF21488U, 0x28986CC32B6B3CFAU, 0x07F65CD4E7EB8329U,
        0x72C1B2FF47515F41U, 0xB01C7C1FB2C65222U, 0xEA4E12DF49999885U,
        0x2361153702F8E611U, 0xD3158E185ADFCB75U, 0xBC8D1622DD618C4AU,
        0xFAA85F852081DBC7U, 0x83CECC059A7717A1U, 0xC0A13E934C70C1F3U,
        0xAC5C24B2BC1C8E17U, 0x6D1D190913A245F0U, 0xD3B6496003877117U,
    };
    // Must hold before the loop, which reads years by block number and would run past its end if
    // there were more pinned values than blocks.
    ASSERT_EQ(std::size(pinned) * BLOCK, years.size());
    FakeConsole console;
    std::uint64_t hash = 0xcbf29ce484222325U;
    for (std::size_t block = 0; block < std::size(pinned); ++block) {
        for (std::size_t i = block * BLOCK; i < (block + 1) * BLOCK; ++i) {
            report_year(console, years[i]);
            console.write_line_break();
            hash = fnv1a(hash, console.screen);
            // The hash already holds this report; left on the screen, it would be hashed again
            // with the next year's.
            console.screen.clear();
        }
        // Stops at the first block that differs, because the running hash would make the blocks
        // after it fail as well and hide where the change began.
        ASSERT_EQ(hash, pinned[block]) << "block " << block << " of " << BLOCK
                                       << " years, which begins with the year "
                                       << years[block * BLOCK] << " (years[" << block * BLOCK
                                       << "])";
    }
    // All the reports together.
    EXPECT_EQ(hash, 0xD3B6496003877117U);
}

}  // namespace
}  // namespace almanac
