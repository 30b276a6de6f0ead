/*
 * Checks which calendar days count as moon phases and season starts, and at what time of day the
 * seasons fall, against tables of fixed dates. Some tests put a single date straight to the
 * day-level functions, while others have events_of list a whole year and compare the dates or
 * their number. The first kind pins down where a day's window ends; the second shows that
 * neighbouring days neither both claim an event nor both miss it. The tests share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <optional>
#include <vector>

#include "calendar/calendar.hpp"
#include "cycles/lunar.hpp"
#include "cycles/seasons.hpp"
#include "listing.hpp"

namespace almanac {
namespace {

using testing_support::events_of;
using testing_support::Listing;

// Looks up the event's moment for the date's own year first, then asks whether it falls on that
// date. The result is empty when it does not, so callers must check before reading the time.
std::optional<EventTime> seasonal_time(EventKind kind, const CalendarDate& date) {
    return test_seasonal_event(kind, date, seasonal_year(date.year).of(kind));
}

TEST(LunarEvents, ReferenceLunationsAndTheirNeighbours) {
    struct Case {
        EventKind kind;
        CalendarDate date;
        bool listed;
    };
    // Phases are days from the nearest reference event, and a day is listed when its phase lies
    // within about half a day of a whole number of lunar months. With a month of about 29.53 days,
    // 29.5001 is only 0.03 short of one month and counts, while 0.5001 is just past the half-day
    // limit.
    const Case cases[] = {
        {EventKind::full_moon, {9, 2, 1990}, true},   // phase -0.4999
        {EventKind::full_moon, {10, 2, 1990}, false},  // 0.5001
        {EventKind::full_moon, {11, 3, 1990}, true},   // 29.5001
        {EventKind::full_moon, {11, 1, 1990}, true},   // -29.4999
        {EventKind::new_moon, {24, 10, 1995}, true},   // 0.2
        {EventKind::new_moon, {23, 10, 1995}, false},  // -0.8
        {EventKind::new_moon, {25, 10, 1995}, false},  // 1.2
        {EventKind::new_moon, {22, 11, 1995}, true},   // 29.2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date.day << "." << c.date.month << "." << c.date.year);
        EXPECT_EQ(test_lunar_event(c.kind, c.date), c.listed);
    }
}

// Drops the year, which is the same throughout a one-year listing, and keeps the order, so
// comparisons also check the sequence.
std::vector<std::array<int, 2>> day_and_month(const std::vector<Listing>& listings) {
    std::vector<std::array<int, 2>> out;
    for (const Listing& l : listings) out.push_back({l.date.day, l.date.month});
    return out;
}

TEST(LunarEvents, Year2000) {
    const std::vector<std::array<int, 2>> full = {{21, 1}, {19, 2}, {20, 3}, {18, 4},
                                                  {18, 5}, {16, 6}, {16, 7}, {14, 8},
                                                  {13, 9}, {13, 10}, {11, 11}, {11, 12}};
    // Thirteen new moons against twelve full ones, because July holds two, on the 2nd and the
    // 31st.
    const std::vector<std::array<int, 2>> fresh = {{6, 1}, {5, 2}, {5, 3}, {4, 4}, {4, 5},
                                                   {2, 6}, {2, 7}, {31, 7}, {30, 8}, {28, 9},
                                                   {28, 10}, {26, 11}, {26, 12}};
    EXPECT_EQ(day_and_month(events_of(2000, EventKind::full_moon)), full);
    EXPECT_EQ(day_and_month(events_of(2000, EventKind::new_moon)), fresh);
}

// 4 October 1582 was followed by 15 October, so 17 September to 27 October is 40 days by date but
// only 30 elapsed, one lunation. The full moons of 1 October and 10 November are spaced alike.
TEST(LunarEvents, CyclesRunOnAcrossTheReformGap) {
    const auto fresh = day_and_month(events_of(1582, EventKind::new_moon));
    const auto full = day_and_month(events_of(1582, EventKind::full_moon));
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), std::array<int, 2>{17, 9}), fresh.end());
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), std::array<int, 2>{27, 10}), fresh.end());
    EXPECT_NE(std::find(full.begin(), full.end(), std::array<int, 2>{1, 10}), full.end());
    EXPECT_NE(std::find(full.begin(), full.end(), std::array<int, 2>{10, 11}), full.end());
    // Counting the ten dropped dates as real days would put a new moon near 17 October, which this
    // rules out.
    for (const auto& [day, month] : fresh) EXPECT_FALSE(month == 10 && day < 27) << day;
}

// Events that fall exactly at a midnight: in doubles their phase lands a hair
// outside both neighbouring days' windows.
TEST(LunarEvents, EventsAtMidnightAreListedOnce) {
    EXPECT_TRUE(test_lunar_event(EventKind::new_moon, {5, 3, -3665}));
    EXPECT_FALSE(test_lunar_event(EventKind::new_moon, {4, 3, -3665}));
    EXPECT_TRUE(test_lunar_event(EventKind::full_moon, {23, 8, -163}));
    EXPECT_FALSE(test_lunar_event(EventKind::full_moon, {22, 8, -163}));
    EXPECT_TRUE(test_lunar_event(EventKind::new_moon, {16, 5, 4421}));
    EXPECT_FALSE(test_lunar_event(EventKind::new_moon, {17, 5, 4421}));
    // A whole-year count catches an event listed on both sides of midnight or on neither.
    EXPECT_EQ(events_of(-163, EventKind::full_moon).size(), 12u);
    EXPECT_EQ(events_of(4421, EventKind::new_moon).size(), 12u);
}

TEST(SeasonalEvents, TimesOnKnownDates) {
    struct Case {
        EventKind kind;
        CalendarDate date;
        // Hours are whole numbers and minutes carry the fraction. A moment slightly outside the
        // day stays with it: 0 and -0.31 is just before its first midnight, 24 and 0.20 just after
        // its last.
        double hours;
        double minutes;
    };
    const Case cases[] = {
        // The reference events
        {EventKind::vernal_equinox, {20, 3, 1988}, 12, 0},
        {EventKind::summer_solstice, {21, 6, 1989}, 12, 11.0002},
        {EventKind::autumnal_equinox, {23, 9, 2007}, 12, 13.9997},
        {EventKind::winter_solstice, {22, 12, 1987}, 12, 0.9994},
        // 2000
        {EventKind::vernal_equinox, {20, 3, 2000}, 9, 47.83},
        {EventKind::summer_solstice, {21, 6, 2000}, 3, 58.12},
        {EventKind::autumnal_equinox, {22, 9, 2000}, 19, 34.42},
        {EventKind::winter_solstice, {21, 12, 2000}, 15, 45.53},
        // Phases beyond the first half day, a year from the reference
        {EventKind::winter_solstice, {21, 12, 1988}, 17, 50.58},
        {EventKind::summer_solstice, {21, 6, 1988}, 6, 23.08},
        // Across the calendar change
        {EventKind::vernal_equinox, {11, 3, 1582}, 2, 53.01},
        {EventKind::summer_solstice, {12, 6, 1582}, 4, 12.56},
        {EventKind::autumnal_equinox, {13, 9, 1582}, 15, 14.30},
        {EventKind::winter_solstice, {22, 12, 1582}, 4, 16.16},
        // 500 BC
        {EventKind::vernal_equinox, {24, 3, -500}, 7, 43.32},
        {EventKind::summer_solstice, {26, 6, -500}, 9, 27.83},
        {EventKind::autumnal_equinox, {26, 9, -500}, 10, 47.10},
        {EventKind::winter_solstice, {23, 12, -500}, 23, 23.76},
        // Minutes that round to 60, and raw hours just outside 0 to 24
        {EventKind::autumnal_equinox, {23, 9, 1956}, 3, 59.64},
        {EventKind::winter_solstice, {23, 12, -3518}, 0, -0.31},
        {EventKind::autumnal_equinox, {21, 9, 4337}, 24, 0.20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " on " << c.date.day << "."
                                        << c.date.month << "." << c.date.year);
        const auto time = seasonal_time(c.kind, c.date);
        // Ends the test here if the date is not the event's day, since reading an empty optional
        // below would be undefined.
        ASSERT_TRUE(time.has_value());
        // Compared exactly, so 3 hours 59.64 minutes must not be carried up to 4 hours.
        EXPECT_EQ(time->hours, c.hours);
        // Within a hundredth of a minute: far from the reference dates the
        // third decimal depends on the precision of the reals.
        EXPECT_NEAR(time->minutes, c.minutes, 0.01);
    }
}

TEST(SeasonalEvents, Year2000ListsEachOnce) {
    for (const EventKind kind : SEASONAL_EVENTS) {
        EXPECT_EQ(events_of(2000, kind).size(), 1u) << static_cast<int>(kind);
    }
}

}  // namespace
}  // namespace almanac
