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
#include "listing.hpp"

namespace almanac {
namespace {

using testing_support::events_of;
using testing_support::Listing;
using testing_support::report_of;
using testing_support::walked_report_of;

// The years next to both ends of the 32-bit range and a fixed sample of the
// rest.
std::vector<std::int32_t> far_years() {
    std::vector<std::int32_t> years;
    for (std::int32_t i = 0; i < 200; ++i) {
        years.push_back(INT32_MIN + i);
        years.push_back(INT32_MAX - i);
    }
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::int32_t> any_year(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 20000; ++i) years.push_back(any_year(random));
    return years;
}

TEST(YearEvents, EqualTheWalkOnEveryYearFromMinus4000To6000) {
    for (std::int32_t year = -4000; year <= 6000; ++year) {
        ASSERT_EQ(find_year_events(year).mended, 0) << year;
        ASSERT_EQ(report_of(year), walked_report_of(year)) << year;
    }
}

// Far out, a year in a few thousand needs the mend; every other one lists
// what the walk lists, byte for byte.
TEST(YearEvents, EqualTheWalkFarOutWhereNothingIsMended) {
    int mended_years = 0;
    for (const std::int32_t year : far_years()) {
        if (find_year_events(year).mended != 0) {
            ++mended_years;
            continue;
        }
        ASSERT_EQ(report_of(year), walked_report_of(year)) << year;
    }
    EXPECT_LT(mended_years, 40);
}

// Each event of a kind follows the one before after its cycle, by day
// number: every seasonal kind after 365 or 366 days, every lunar phase after
// 29 or 30, across every year boundary of the run (year 0 left out: it
// repeats year 1's day numbers).
void expect_recurrence(std::int32_t from, std::int32_t to) {
    std::array<std::optional<DayNumber>, 6> last{};
    for (std::int64_t y = from; y <= to; ++y) {
        const auto year = static_cast<std::int32_t>(y);
        if (year == 0) continue;
        for (const Listing& l : events_of(year)) {
            const auto kind = static_cast<std::size_t>(l.kind);
            const DayNumber day = day_number(l.date);
            if (last[kind]) {
                const DayNumber gap = day - *last[kind];
                const bool regular = is_lunar(l.kind) ? gap == 29 || gap == 30 : gap == 365 || gap == 366;
                ASSERT_TRUE(regular) << "kind " << kind << " on " << l.date.day << "." << l.date.month
                                     << "." << l.date.year << ": " << gap << " days after the last";
            }
            last[kind] = day;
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
        {-2147483647 - 1, -2147483600},  // both ends of the range
        {2147483600, 2147483647},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(testing::Message() << run.from << ".." << run.to);
        expect_recurrence(run.from, run.to);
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
