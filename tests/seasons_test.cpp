/*
 * Checks the year lengths of the four seasons three ways: against worked figures, against exact
 * values at the year 1070, and against each other. The angle of a year feeds the length of that
 * single year, the mean averages those lengths between a kind's reference year and the year asked
 * for, and seasonal_year gathers both for all four kinds. Calendar years go in throughout, so the
 * years before 1 shift by one on the way to astronomical years.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "cycles/seasons.hpp"

namespace almanac {
namespace {

// Half a unit in the eighth decimal, the most by which a figure rounded to eight decimals can
// differ from the value it stands for.
constexpr double EIGHT_DECIMALS = 5e-9;

TEST(Seasons, SeasonAngle) {
    EXPECT_EQ(season_angle(1070), 0.0);
    EXPECT_NEAR(season_angle(2000), 0.2790926272, 1e-10);
    EXPECT_NEAR(season_angle(1988), 0.2754914320, 1e-10);
    EXPECT_NEAR(season_angle(-500), -0.4708562711, 1e-10);
    // Year 0 takes the angle of year -1, which is astronomical year 0.
    EXPECT_EQ(season_angle(-1), season_angle(0));
    EXPECT_NEAR(season_angle(1071), 0.000300099599, 1e-12);
}

TEST(Seasons, WorkedYearLengths) {
    struct Case {
        EventKind kind;
        std::int32_t year;
        double length;
        double mean;
    };
    // The vernal equinox has its reference year at 1988, so its length and mean agree in that row.
    const Case cases[] = {
        {EventKind::vernal_equinox, 2000, 365.24235246, 365.24235143},
        {EventKind::vernal_equinox, 1988, 365.24235039, 365.24235039},
        {EventKind::vernal_equinox, -500, 365.24191571, 365.24213038},
        {EventKind::summer_solstice, 2000, 365.24161163, 365.24161136},
        {EventKind::summer_solstice, 1988, 365.24161104, 365.24161106},
        {EventKind::summer_solstice, -500, 365.24165363, 365.24160505},
        {EventKind::autumnal_equinox, 2000, 365.24202244, 365.24202183},
        {EventKind::autumnal_equinox, 1988, 365.24202451, 365.24202287},
        {EventKind::autumnal_equinox, -500, 365.24245919, 365.24224284},
        {EventKind::winter_solstice, 2000, 365.24276327, 365.24276359},
        {EventKind::winter_solstice, 1988, 365.24276386, 365.24276389},
        {EventKind::winter_solstice, -500, 365.24272127, 365.24276986},
        // At its reference year the mean is the year's own length.
        {EventKind::summer_solstice, 1989, 365.24161109, 365.24161109},
        {EventKind::autumnal_equinox, 2007, 365.24202123, 365.24202123},
        {EventKind::winter_solstice, 1987, 365.24276391, 365.24276391},
        // Next to the reference year: the average over that single year.
        {EventKind::vernal_equinox, 1987, 365.24235022, 365.24235030},
        {EventKind::vernal_equinox, 1989, 365.24235056, 365.24235048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " in " << c.year);
        EXPECT_NEAR(year_length(c.kind, c.year), c.length, EIGHT_DECIMALS);
        EXPECT_NEAR(mean_year_length(c.kind, c.year), c.mean, EIGHT_DECIMALS);
    }
}

// The angle is exactly zero here, so the comparisons need no tolerance: the equinoxes sit at the
// middle of the swing and the solstices at its two extremes.
TEST(Seasons, EpochYearLengths) {
    EXPECT_EQ(year_length(EventKind::vernal_equinox, 1070), BASE_YEAR_LENGTH);
    EXPECT_EQ(year_length(EventKind::autumnal_equinox, 1070), BASE_YEAR_LENGTH);
    EXPECT_EQ(year_length(EventKind::summer_solstice, 1070), BASE_YEAR_LENGTH - YEAR_LENGTH_AMPLITUDE);
    EXPECT_EQ(year_length(EventKind::winter_solstice, 1070), BASE_YEAR_LENGTH + YEAR_LENGTH_AMPLITUDE);
}

// The mean is the year length averaged from the reference year to the year:
// checked against a numerical average of year_length over the years between
// (the trapezoid rule, exact to about 1e-11 day for so slow a sinusoid).
TEST(Seasons, MeanIsTheAverageOfTheYearLengthsBetween) {
    // In the order of seasonal_index: vernal, summer, autumnal, winter.
    constexpr std::int32_t reference_years[] = {1988, 1989, 2007, 1987};
    for (const EventKind kind : SEASONAL_EVENTS) {
        const std::int32_t reference = reference_years[seasonal_index(kind)];
        // No year here may equal a reference year, or the span divided by below would be zero.
        for (const std::int32_t year : {-3000, -500, 1, 1000, 1582, 2000, 2500, 6000, 12000}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " in " << year);
            const std::int32_t from = std::min(reference, astronomical_year(year));
            const std::int32_t to = std::max(reference, astronomical_year(year));
            // year_length takes calendar years: astronomical year a <= 0 is a - 1.
            const auto length = [kind](std::int32_t a) { return year_length(kind, a <= 0 ? a - 1 : a); };
            // The two end years count half each. For the vernal equinox in 2000 the eleven years
            // 1989 to 1999 count whole, and the sum is divided by 12.
            double sum = (length(from) + length(to)) / 2;
            for (std::int32_t a = from + 1; a < to; ++a) sum += length(a);
            EXPECT_NEAR(mean_year_length(kind, year), sum / (to - from), 1e-10);
        }
    }
}

// An average of lengths cannot leave the band the lengths themselves keep to. The extreme years
// also try the arithmetic: INT32_MIN less a reference year does not fit in 32 bits.
TEST(Seasons, MeanStaysWithinTheAmplitudeAtTheEndsOfTheRange) {
    constexpr double low = BASE_YEAR_LENGTH - YEAR_LENGTH_AMPLITUDE;
    constexpr double high = BASE_YEAR_LENGTH + YEAR_LENGTH_AMPLITUDE;
    for (const EventKind kind : SEASONAL_EVENTS) {
        EXPECT_EQ(mean_year_length(kind, -1), mean_year_length(kind, 0));
        for (const std::int32_t year : {INT32_MIN, -5879610, -2147481642, 5879610, INT32_MAX}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " in " << year);
            EXPECT_GE(mean_year_length(kind, year), low);
            EXPECT_LE(mean_year_length(kind, year), high);
        }
    }
}

// The vernal equinox uses its mean length in every place; the others the
// instantaneous length as multiplier and window.
TEST(Seasons, SeasonalYear2000) {
    const SeasonalYear season = seasonal_year(2000);
    struct Case {
        EventKind kind;
        double mean;
        double instantaneous;
    };
    // The vernal row repeats its mean, 365.24235143, where year_length gives 365.24235246. In the
    // other rows the two figures differ by at least 2.7e-7, far above the tolerance, so exchanged
    // fields would fail.
    const Case cases[] = {
        {EventKind::vernal_equinox, 365.24235143, 365.24235143},
        {EventKind::summer_solstice, 365.24161136, 365.24161163},
        {EventKind::autumnal_equinox, 365.24202183, 365.24202244},
        {EventKind::winter_solstice, 365.24276359, 365.24276327},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_NEAR(season.of(c.kind).mean, c.mean, EIGHT_DECIMALS);
        EXPECT_NEAR(season.of(c.kind).instantaneous, c.instantaneous, EIGHT_DECIMALS);
    }
}

}  // namespace
}  // namespace almanac
