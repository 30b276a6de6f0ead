// The events found cycle by cycle against the walk over every date, and the
// invariant that each event recurs after its cycle across every year
// boundary.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <optional>
#include <random>
#include <vector>

#include "cycles/year_events.hpp"
#include "finder_and_walk.hpp"
#include "listing.hpp"
#include "pinned_years.hpp"
#include "recurrence.hpp"

namespace almanac {
namespace {

using testing_support::events_of;
using testing_support::finder_recurs_around;
using testing_support::differ_only_at_midnights;
using testing_support::Listing;
using testing_support::of_kind;
using testing_support::report_of;
using testing_support::walked_events_of;
using testing_support::walked_report_of;

// The years next to both ends of the 32-bit range, years in which a walk
// over the days lists a season otherwise than the finder (as the sweep
// lists them), and a fixed sample of the rest.
std::vector<std::int32_t> far_years() {
    std::vector<std::int32_t> years = {-28067, -117051, 63883, 1305242114, -1792749, -320135};
    for (std::int32_t i = 0; i < 200; ++i) {
        years.push_back(INT32_MIN + i);
        years.push_back(INT32_MAX - i);
    }
    // The engine's own numbers, the same with every standard library (a
    // distribution's are not), taken as 32-bit patterns.
    std::mt19937 random(20261222);
    for (int i = 0; i < 20000; ++i) {
        years.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(random())));
    }
    return years;
}

TEST(YearEvents, EqualTheWalkOnEveryYearFromMinus4000To6000) {
    for (std::int32_t year = -4000; year <= 6000; ++year) {
        ASSERT_EQ(report_of(year), walked_report_of(year)) << year;
    }
}

// Far out, about a year in ten thousand lists what a walk over its days does
// not: a season the per-day test accepts on two days or on none, at a
// midnight, which the finder places once by its rules, and its listing
// holds together. Every other year lists what the walk lists, byte for byte.
TEST(YearEvents, DifferFromTheWalkFarOutOnlyAtMidnights) {
    int differing_years = 0;
    for (const std::int32_t year : far_years()) {
        if (report_of(year) == walked_report_of(year)) continue;
        ++differing_years;
        EXPECT_TRUE(differ_only_at_midnights(year)) << year;
        EXPECT_TRUE(finder_recurs_around(year)) << year;
    }
    EXPECT_GT(differing_years, 0);
    EXPECT_LT(differing_years, 40);
}

// Each event of a kind follows the one before after its cycle, by day
// number, across every year boundary of the run (year 0 left out: it
// repeats year 1's day numbers).
void expect_recurrence(std::int32_t from, std::int32_t to) {
    testing_support::Recurrence recurrence;
    for (std::int64_t y = from; y <= to; ++y) {
        const auto year = static_cast<std::int32_t>(y);
        if (year == 0) continue;
        for (const Listing& l : events_of(year)) {
            const auto gap = recurrence.irregular_gap(l.kind, day_number(l.date));
            ASSERT_FALSE(gap) << "kind " << static_cast<int>(l.kind) << " on " << l.date.day << "."
                              << l.date.month << "." << l.date.year << ": " << *gap
                              << " days after the last";
        }
    }
}

TEST(YearEvents, EachEventRecursAfterItsCycle) {
    struct Run {
        std::int32_t from;
        std::int32_t to;
    };
    const Run runs[] = {
        {-4000, 6000},                   // around the reference years
        {-28080, -28060},                // a winter solstice at the midnight between two years
        {-117060, -117040},              // one accepted on two days
        {63870, 63900},                  // one at 24:00 and again at 0:00
        {1305242100, 1305242130},        // one accepted on neither day
        {-1792760, -1792740},            // one on neither day, put at 24:00
        {-320140, -320130},              // one on 31 December and on 1 January
        {-2147483647 - 1, -2147483600},  // both ends of the range
        {2147483600, 2147483647},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(testing::Message() << run.from << ".." << run.to);
        expect_recurrence(run.from, run.to);
    }
}

// Where the per-day test accepts an event on no day or on two, each rule
// of the finder places it once; the walk lists it never or twice.
TEST(YearEvents, PlacesOnceWhereTheTestAcceptsNeverOrTwice) {
    constexpr auto summer = EventKind::summer_solstice;
    constexpr auto autumnal = EventKind::autumnal_equinox;
    constexpr auto winter = EventKind::winter_solstice;
    struct Row {
        const char* rule;
        std::int32_t year;
        EventKind kind;
        std::vector<Listing> found;
        std::vector<Listing> walked;
    };
    const Row rows[] = {
        {"two days: the earlier, before the reference event", -117051, winter,
         {{winter, {30, 1, -117051}, 24, 0}}, {{winter, {30, 1, -117051}, 24, 0}, {winter, {31, 1, -117051}, 0, 0}}},
        {"two days: the later, after it", 63883, summer,
         {{summer, {3, 6, 63883}, 0, 0}}, {{summer, {2, 6, 63883}, 24, 0}, {summer, {3, 6, 63883}, 0, 0}}},
        {"no day, after the reference event: the later day at 0:00", 1305242114, autumnal,
         {{autumnal, {13, 10, 1305242114}, 0, 0}}, {}},
        {"no day, before it: the earlier day at 24:00", -1792749, summer,
         {{summer, {3, 1, -1792749}, 24, 0}}, {}},
        {"1 January, where the ending year's lengths put it: at their time", -28067, winter,
         {{winter, {1, 1, -28067}, 0, 0}}, {}},
        {"31 December and 1 January, each by its own year: the ending year keeps it", -320135, autumnal,
         {{autumnal, {31, 12, -320135}, 24, 0}}, {{autumnal, {31, 12, -320135}, 24, 0}}},
        {"... and the year it begins leaves it out", -320134, autumnal,
         {}, {{autumnal, {1, 1, -320134}, 0, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rule << ": " << row.year);
        EXPECT_EQ(of_kind(events_of(row.year), row.kind), row.found);
        EXPECT_EQ(of_kind(walked_events_of(row.year), row.kind), row.walked);
    }
}

std::vector<Listing> listings_of(EventKind kind, const std::vector<testing_support::PinnedListing>& pinned) {
    std::vector<Listing> listings;
    for (const auto& p : pinned) listings.push_back({kind, p.date, p.hours, p.minutes});
    return listings;
}

// The listings within a day of the date.
std::vector<Listing> around(std::vector<Listing> listings, const CalendarDate& date) {
    std::erase_if(listings, [&](const Listing& l) {
        const DayNumber gap = day_number(l.date) - day_number(date);
        return gap < -1 || gap > 1;
    });
    return listings;
}

// In the years a sweep over the whole range found each of the finder's rules
// to decide, the finder lists what the rule says, the per-day test accepts
// what made the rule needed, and the listing holds together around them.
TEST(YearEvents, ListsWhatEachRuleDecidesInThePinnedYears) {
    using testing_support::PINNED_YEARS;
    ASSERT_FALSE(PINNED_YEARS.empty());
    for (const testing_support::PinnedYear& pinned : PINNED_YEARS) {
        SCOPED_TRACE(testing::Message() << pinned.rule << ": " << pinned.year);
        std::vector<Listing> found = events_of(pinned.year, pinned.kind);
        std::vector<Listing> walked = of_kind(walked_events_of(pinned.year), pinned.kind);
        if (is_lunar(pinned.kind)) {
            // Only the days around the lunation: a year holds twelve or thirteen.
            ASSERT_EQ(pinned.found.size(), 1U);
            found = around(found, pinned.found[0].date);
            walked = around(walked, pinned.found[0].date);
            // The lunar test is exact: the finder lists what it accepts, in
            // the years either side too.
            for (const std::int32_t year : testing_support::years_around(pinned.year)) {
                EXPECT_EQ(events_of(year, pinned.kind), of_kind(walked_events_of(year), pinned.kind)) << year;
            }
        }
        EXPECT_EQ(found, listings_of(pinned.kind, pinned.found));
        EXPECT_EQ(walked, listings_of(pinned.kind, pinned.walked));
        EXPECT_TRUE(differ_only_at_midnights(pinned.year));
        EXPECT_TRUE(finder_recurs_around(pinned.year));
    }
}

TEST(YearEvents, CountsOfEveryYearFromMinus4000To6000) {
    for (std::int32_t year = -4000; year <= 6000; ++year) {
        if (year == 0) continue;
        std::array<int, 6> counts{};
        for (const Listing& l : events_of(year)) ++counts[static_cast<std::size_t>(l.kind)];
        for (const EventKind kind : SEASONAL_EVENTS) {
            ASSERT_EQ(counts[static_cast<std::size_t>(kind)], 1) << static_cast<int>(kind) << " " << year;
        }
        for (const EventKind kind : LUNAR_EVENTS) {
            const int count = counts[static_cast<std::size_t>(kind)];
            ASSERT_TRUE(count == 12 || count == 13) << static_cast<int>(kind) << " " << year << ": " << count;
        }
    }
}

}  // namespace
}  // namespace almanac
