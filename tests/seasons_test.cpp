#include <gtest/gtest.h>

#include <climits>

#include "cycles/seasons.hpp"

namespace almanac {
namespace {

constexpr double EIGHT_DECIMALS = 5e-9;

TEST(Seasons, SeasonAngle) {
    EXPECT_EQ(season_angle(1070), 0.0);
    EXPECT_NEAR(season_angle(2000), 0.2790926272, 1e-10);
    EXPECT_NEAR(season_angle(1988), 0.2754914320, 1e-10);
    EXPECT_NEAR(season_angle(-500), -0.4708562711, 1e-10);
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

TEST(Seasons, EpochYearLengths) {
    EXPECT_EQ(year_length(EventKind::vernal_equinox, 1070), BASE_YEAR_LENGTH);
    EXPECT_EQ(year_length(EventKind::autumnal_equinox, 1070), BASE_YEAR_LENGTH);
    EXPECT_EQ(year_length(EventKind::summer_solstice, 1070), BASE_YEAR_LENGTH - YEAR_LENGTH_AMPLITUDE);
    EXPECT_EQ(year_length(EventKind::winter_solstice, 1070), BASE_YEAR_LENGTH + YEAR_LENGTH_AMPLITUDE);
}

TEST(Seasons, LengthsStayWithinTheAmplitudeForEveryYear) {
    constexpr double low = BASE_YEAR_LENGTH - YEAR_LENGTH_AMPLITUDE;
    constexpr double high = BASE_YEAR_LENGTH + YEAR_LENGTH_AMPLITUDE;
    const std::int32_t years[] = {INT32_MIN, -5879610, -2147481642, -1, 0, 1, 1987, 1988,
                                  2007, 1000000, 5879610, INT32_MAX};
    for (const EventKind kind : SEASONAL_EVENTS) {
        for (const std::int32_t year : years) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " in " << year);
            EXPECT_GE(year_length(kind, year), low);
            EXPECT_LE(year_length(kind, year), high);
            EXPECT_GE(mean_year_length(kind, year), low);
            EXPECT_LE(mean_year_length(kind, year), high);
            EXPECT_EQ(mean_year_length(kind, -1), mean_year_length(kind, 0));
        }
    }
}

TEST(Seasons, SeasonalYearHoldsBothLengthsOfEachKind) {
    const SeasonalYear season = seasonal_year(2000);
    for (const EventKind kind : SEASONAL_EVENTS) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(season.of(kind).mean, mean_year_length(kind, 2000));
        const double expected = kind == EventKind::vernal_equinox ? mean_year_length(kind, 2000)
                                                                  : year_length(kind, 2000);
        EXPECT_EQ(season.of(kind).instantaneous, expected);
    }
}

}  // namespace
}  // namespace almanac
