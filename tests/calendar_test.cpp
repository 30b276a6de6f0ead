#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "calendar/calendar.hpp"

namespace almanac {
namespace {

TEST(Calendar, FebruaryLengthFollowsTheEraLeapRule) {
    struct Case {
        std::int32_t year;
        std::int32_t days;
    };
    const Case cases[] = {
        // Gregorian
        {2000, 29}, {1900, 28}, {1700, 28}, {1600, 29}, {1582, 28}, {1584, 29},
        // Julian, year 0 included
        {1500, 29}, {1000, 29}, {100, 29}, {4, 29}, {1581, 28}, {0, 29}, {1, 28},
        // before Christ: Gregorian rule on the astronomical year
        {-1, 29}, {-5, 29}, {-2, 28}, {-4, 28}, {-101, 28}, {-201, 28}, {-401, 29},
        // the ends of the 32-bit range
        {INT32_MAX, 28}, {INT32_MIN, 28}, {INT32_MIN + 3, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(days_in_month(2, c.year), c.days);
    }
}

TEST(Calendar, MonthLengthsOutsideFebruary) {
    const std::int32_t expected[] = {31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (std::int32_t month = 1; month <= 12; ++month) {
        if (month == 2) continue;
        SCOPED_TRACE(month);
        for (const std::int32_t year : {-401, 0, 1582, 2000}) {
            EXPECT_EQ(days_in_month(month, year), expected[month - 1]);
        }
    }
}

TEST(Calendar, ReformGapIsFifthToFourteenthOctober1582Only) {
    struct Case {
        CalendarDate date;
        bool in_gap;
    };
    const Case cases[] = {
        {{4, 10, 1582}, false}, {{5, 10, 1582}, true},   {{14, 10, 1582}, true},
        {{15, 10, 1582}, false}, {{5, 10, 1581}, false}, {{5, 10, 1583}, false},
        {{5, 11, 1582}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date.day << "." << c.date.month << "." << c.date.year);
        EXPECT_EQ(in_reform_gap(c.date), c.in_gap);
    }
}

int count_dates(std::int32_t year) {
    int count = 0;
    for_each_date(year, [&](const CalendarDate&) { ++count; });
    return count;
}

TEST(Calendar, WalkVisitsEveryExistingDateOnce) {
    struct Case {
        std::int32_t year;
        int dates;
    };
    const Case cases[] = {{1582, 355}, {2000, 366}, {1900, 365}, {1999, 365}, {0, 366},
                          {-1, 366},   {-2, 365},   {1500, 366}, {INT32_MIN, 365}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(count_dates(c.year), c.dates);
    }
    int october_1582 = 0;
    for_each_date(1582, [&](const CalendarDate& d) {
        if (d.month == 10) {
            ++october_1582;
            EXPECT_FALSE(d.day >= 5 && d.day <= 14) << d.day;
        }
    });
    EXPECT_EQ(october_1582, 21);
}

TEST(DayNumber, KnownDates) {
    struct Case {
        CalendarDate date;
        DayNumber number;
    };
    const Case cases[] = {
        {{1, 1, 1}, 0},
        {{31, 12, -1}, -1},
        {{1, 1, -1}, -366},
        {{29, 2, -1}, -307},
        {{1, 3, -1}, -306},
        {{4, 10, 1582}, 577736},
        {{15, 10, 1582}, 577737},
        {{1, 1, 2000}, 730121},
        {{9, 2, 1990}, 726508},
        {{0, 3, 2000}, 730180},  // the day is added unchecked: 29 February 2000
        {{5, 10, 1582}, 577727},  // nonexistent dates take the Gregorian steps
        {{14, 10, 1582}, 577736},
        {{1, 1, 0}, 0},  // year 0 numbers like year 1
        {{1, 3, 0}, 59},
        {{29, 2, 0}, 59},
        {{31, 12, 0}, 364},
        {{1, 1, -5879610}, -2147483456},
        {{31, 12, 5879610}, 2147483456},
        // Beyond 32 bits the numbers go on exactly in 64 (Julian Day Numbers less 1721426 and 1721424).
        {{1, 1, INT32_MIN}, -784352296305},
        {{31, 12, INT32_MAX}, 784352295940},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date.day << "." << c.date.month << "." << c.date.year);
        EXPECT_EQ(day_number(c.date), c.number);
    }
}

TEST(DayNumber, DaysBetweenIsSignedDifference) {
    EXPECT_EQ(days_between({1, 1, 2000}, {9, 2, 1990}), 3613);
    EXPECT_EQ(days_between({9, 2, 1990}, {1, 1, 2000}), -3613);
    EXPECT_EQ(days_between({31, 12, INT32_MAX}, {1, 1, INT32_MIN}), 1568704592245);
}

// Each existing date's number is the previous one's plus one, across the
// change of era, the reform and year 0 (which the walk of years -1 and 1
// passes over, as it is not a year of the calendar).
void expect_continuous(std::int32_t first_year, std::int32_t last_year) {
    DayNumber previous = day_number({1, 1, first_year}) - 1;
    for (std::int64_t y = first_year; y <= last_year; ++y) {
        const auto year = static_cast<std::int32_t>(y);
        if (year == 0) continue;
        bool broken = false;
        for_each_date(year, [&](const CalendarDate& date) {
            const DayNumber n = day_number(date);
            if (n != previous + 1 && !broken) {
                ADD_FAILURE() << date.day << "." << date.month << "." << date.year << " is " << n
                              << ", after " << previous;
                broken = true;
            }
            previous = n;
        });
        if (broken) return;
    }
}

TEST(DayNumber, RisesByOneFromEachDateToTheNext) {
    expect_continuous(-200000, 200000);
    expect_continuous(-5879610, -5879000);
    expect_continuous(5879000, 5879610);
    expect_continuous(INT32_MIN, INT32_MIN + 2000);
    expect_continuous(INT32_MAX - 2000, INT32_MAX);
}

// The ordinal-th date is the one the walk visits ordinal-th, for every era,
// leap and common years, the reform year and both ends of the range.
TEST(YearDates, DateAtEachOrdinalIsTheWalksDate) {
    for (const std::int32_t year :
         {2000, 1900, 2001, 1582, 1581, 1583, 1, 0, -1, -5, -101, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(year);
        const YearDates dates(year);
        DayNumber ordinal = 0;
        for_each_date(year, [&](const CalendarDate& date) {
            EXPECT_EQ(dates.date_at(ordinal), date) << ordinal;
            ++ordinal;
        });
        EXPECT_EQ(ordinal, is_leap_year(year) ? 366 : year == 1582 ? 355 : 365);
    }
}

}  // namespace
}  // namespace almanac
