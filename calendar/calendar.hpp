// Dates, month lengths, the reform gap and day numbers.
//
// Three eras, chosen by the year number alone: years before Christ (negative,
// -1 is 1 BC) follow the Gregorian leap rule on the astronomical year; years 0
// to 1581 follow the Julian rule; years from 1582 on the Gregorian rule. The ten
// dates 5 to 14 October 1582 do not exist.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

namespace almanac {

struct CalendarDate {
    std::int32_t day;
    std::int32_t month;  // 1 (January) to 12 (December)
    std::int32_t year;   // -1 is 1 BC; year 0 is accepted and handled as Julian

    friend constexpr bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// Days counted from 1 January of year 1 (day 0). Kept in 64 bits so that every
// date of every 32-bit year has an exact number and every difference fits.
using DayNumber = std::int64_t;

inline constexpr std::int32_t FIRST_GREGORIAN_YEAR = 1582;
// The reform gap: the ten dates 5 to 14 October 1582, which do not exist.
inline constexpr std::int32_t REFORM_MONTH = 10;
inline constexpr std::int32_t FIRST_DAY_OF_THE_GAP = 5;
inline constexpr std::int32_t REFORM_GAP_LENGTH = 10;

inline constexpr std::array<std::int32_t, 12> DAYS_BEFORE_MONTH = {
    0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Returns year + 1 for a negative year (1 BC is 0, 5 BC is -4), the year
// itself otherwise. Defined for every 32-bit year.
constexpr std::int32_t astronomical_year(std::int32_t year) {
    return year < 0 ? year + 1 : year;
}

// Divisibility does not depend on the sign, so the truncating % serves here.
constexpr bool gregorian_leap(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Returns whether the year has a 29 February, for every 32-bit year.
constexpr bool is_leap_year(std::int32_t year) {
    if (year >= FIRST_GREGORIAN_YEAR) return gregorian_leap(year);
    if (year >= 0) return year % 4 == 0;
    return gregorian_leap(astronomical_year(year));
}

// Returns the number of days of the month (1 to 12) in the year.
constexpr std::int32_t days_in_month(std::int32_t month, std::int32_t year) {
    assert(month >= 1 && month <= 12);
    switch (month) {
        case 4: case 6: case 9: case 11: return 30;
        case 2: return is_leap_year(year) ? 29 : 28;
        default: return 31;
    }
}

// Returns true for the dates of the reform gap.
constexpr bool in_reform_gap(const CalendarDate& date) {
    return date.year == FIRST_GREGORIAN_YEAR && date.month == REFORM_MONTH &&
           date.day >= FIRST_DAY_OF_THE_GAP && date.day < FIRST_DAY_OF_THE_GAP + REFORM_GAP_LENGTH;
}

// Calls visit(date) for every existing date of the year, in calendar order.
template <class Visit>
constexpr void for_each_date(std::int32_t year, Visit&& visit) {
    for (std::int32_t month = 1; month <= 12; ++month) {
        const std::int32_t month_length = days_in_month(month, year);
        for (std::int32_t day = 1; day <= month_length; ++day) {
            const CalendarDate date{day, month, year};
            if (in_reform_gap(date)) continue;
            visit(date);
        }
    }
}

namespace detail {

constexpr std::int64_t days_before(std::int32_t month) {
    return DAYS_BEFORE_MONTH[static_cast<std::size_t>(month - 1)];
}

// From the first date of the reform gap on.
constexpr bool takes_gregorian_steps(const CalendarDate& d) {
    return d.year > FIRST_GREGORIAN_YEAR ||
           (d.year == FIRST_GREGORIAN_YEAR &&
            (d.month > REFORM_MONTH || (d.month == REFORM_MONTH && d.day >= FIRST_DAY_OF_THE_GAP)));
}

// Every division below truncates toward zero, as C++ integer division does.
// Before Christ the dividends are zero or negative; the truncation together
// with the final correction of before_christ_day_number gives the right
// numbers there, where floor division would not.

constexpr DayNumber julian_day_number(std::int64_t d, std::int64_t m, std::int64_t y) {
    const std::int64_t leaps = m <= 2 ? (y - 1) / 4 : y / 4;
    return 365 * (y - 1) + leaps + days_before(static_cast<std::int32_t>(m)) + d - 1;
}

constexpr DayNumber gregorian_day_number(std::int64_t d, std::int64_t m, std::int64_t y) {
    const std::int64_t leaps = m <= 2
        ? (y - 1581) / 4 - (y - 1501) / 100 + (y - 1201) / 400
        : (y - 1580) / 4 - (y - 1500) / 100 + (y - 1200) / 400;
    return 365 * (y - 1581) + leaps + days_before(static_cast<std::int32_t>(m)) + d - 3 +
           577087;
}

constexpr DayNumber before_christ_day_number(std::int64_t d, std::int64_t m, std::int64_t y) {
    const std::int64_t a = y + 1;
    const std::int64_t b = m <= 2 ? a : a + 1;
    const std::int64_t leaps = b / 4 - b / 100 + b / 400;
    DayNumber n = 365 * (a - 1) + leaps + days_before(static_cast<std::int32_t>(m)) + d - 1;
    if (a < 0 || (a == 0 && m <= 2)) n -= 1;
    return n;
}

}  // namespace detail

// Returns the day number of the date: 1 January 1 is 0, 31 December 1 BC is
// -1, and each existing date is numbered one above the existing date before
// it. Defined for months 1 to 12 and every 32-bit day and year. The day is not
// checked against the month length; nonexistent October 1582 dates take the
// Gregorian steps.
constexpr DayNumber day_number(const CalendarDate& date) {
    const std::int64_t d = date.day;
    const std::int64_t m = date.month;
    const std::int64_t y = date.year;
    if (detail::takes_gregorian_steps(date)) return detail::gregorian_day_number(d, m, y);
    if (y >= 1) return detail::julian_day_number(d, m, y);
    return detail::before_christ_day_number(d, m, y);
}

// Returns day_number(first) - day_number(second): positive when first is later.
constexpr std::int64_t days_between(const CalendarDate& first, const CalendarDate& second) {
    return day_number(first) - day_number(second);
}

// The existing dates of one year, by their ordinal from 1 January.
class YearDates {
public:
    constexpr explicit YearDates(std::int32_t year) : year_(year) {
        std::int32_t start = 0;
        for (std::int32_t month = 1; month <= 12; ++month) {
            month_starts_[static_cast<std::size_t>(month - 1)] = start;
            start += days_in_month(month, year) - (has_gap(month) ? REFORM_GAP_LENGTH : 0);
        }
        month_starts_[12] = start;
    }

    // Returns the ordinal-th existing date of the year, counted from 0 on 1
    // January.
    constexpr CalendarDate date_at(DayNumber ordinal) const {
        assert(ordinal >= 0 && ordinal < month_starts_[12]);
        // No month is longer than 31 days, so this month is the date's or
        // the one before it: the months before any date are short of 31
        // days by less than 31 in all (17 in 1582).
        auto month = static_cast<std::size_t>(ordinal / 31);
        month += static_cast<std::size_t>(month_starts_[month + 1] <= ordinal);
        auto day = static_cast<std::int32_t>(ordinal - month_starts_[month]) + 1;
        const auto month_number = static_cast<std::int32_t>(month) + 1;
        if (has_gap(month_number) && day >= FIRST_DAY_OF_THE_GAP) day += REFORM_GAP_LENGTH;
        return {day, month_number, year_};
    }

private:
    constexpr bool has_gap(std::int32_t month) const {
        return year_ == FIRST_GREGORIAN_YEAR && month == REFORM_MONTH;
    }

    std::int32_t year_;
    std::array<std::int32_t, 13> month_starts_{};  // ordinals of each 1st, and the count
};

// How the days of a year, counted by day number from its 1 January, fall
// on its dates: as those of a common year, of a leap year, or of 1582 with
// its reform gap. Year 0 has year 1's day numbers, so it falls as a common
// year but for its 29 February, which shares the number 59 with 1 March.
enum class DayNumbering : std::uint8_t { common, leap, reform };

constexpr DayNumbering day_numbering(std::int32_t year) {
    if (year == FIRST_GREGORIAN_YEAR) return DayNumbering::reform;
    return year != 0 && is_leap_year(year) ? DayNumbering::leap : DayNumbering::common;
}

// The day numbers a year of the numbering takes, from its 1 January to its
// 31 December: 355 in 1582, and in year 0 as many as in a common year.
constexpr DayNumber days_numbered(DayNumbering numbering) {
    switch (numbering) {
        case DayNumbering::leap: return 366;
        case DayNumbering::reform: return 365 - REFORM_GAP_LENGTH;
        case DayNumbering::common: break;
    }
    return 365;
}

// A year whose days fall as the numbering says: its dates, by the days
// after 1 January, are those of every year of that numbering.
constexpr std::int32_t year_numbered(DayNumbering numbering) {
    switch (numbering) {
        case DayNumbering::leap: return 2000;
        case DayNumbering::reform: return FIRST_GREGORIAN_YEAR;
        case DayNumbering::common: break;
    }
    return 2001;
}

static_assert(day_number({1, 1, 1}) == 0);
static_assert(day_number({31, 12, -1}) == -1);
static_assert(day_number({1, 1, -1}) == -366);
static_assert(day_number({4, 10, 1582}) == 577736);
static_assert(day_number({15, 10, 1582}) == 577737);
static_assert(day_number({1, 1, 2000}) == 730121);
static_assert(day_number({1, 1, -5879610}) == -2147483456);
static_assert(day_number({31, 12, 5879610}) == 2147483456);
static_assert(days_in_month(2, 2000) == 29 && days_in_month(2, 1900) == 28);
// std::all_of, not its ranges form: Emscripten's libc++ has no std::ranges::all_of.
inline constexpr std::array<std::int32_t, 16> NUMBERED_YEARS{
    2000, 1900, 2001, 1600, 1582, 1581, 4, 1, 0, -1, -2, -5, -101, -401, INT32_MIN, INT32_MAX};
static_assert(std::all_of(NUMBERED_YEARS.begin(), NUMBERED_YEARS.end(), [](std::int32_t year) {
    return day_number({31, 12, year}) - day_number({1, 1, year}) + 1 == days_numbered(day_numbering(year));
}));
static_assert(YearDates(1582).date_at(276) == CalendarDate{4, 10, 1582});
static_assert(YearDates(1582).date_at(277) == CalendarDate{15, 10, 1582});
static_assert(YearDates(2000).date_at(365) == CalendarDate{31, 12, 2000});

}  // namespace almanac
