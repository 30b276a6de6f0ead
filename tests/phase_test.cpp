/*
 * Checks the phase arithmetic against tables of fixed values: the signed fraction, the offset from
 * a reference, the window that accepts a day, and the clock time. SCOPED_TRACE names the failing
 * row.
 */
#include <gtest/gtest.h>

#include "cycles/phase.hpp"

namespace almanac {
namespace {

TEST(Phase, FracKeepsTheSign) {
    EXPECT_DOUBLE_EQ(frac(-1.25), -0.25);
    EXPECT_DOUBLE_EQ(frac(1.25), 0.25);
    EXPECT_DOUBLE_EQ(frac(3.0), 0.0);
}

TEST(Phase, OffsetIsNotWrappedBeforeTheReference) {
    struct Case {
        double r, c, phase;
    };
    // With both lengths 8, r is reduced to a signed remainder before c is subtracted: 20 leaves 4,
    // and -1 less 0.5 stays -1.5 instead of becoming 6.5.
    const Case cases[] = {{0, 0, 0}, {20, 0, 4}, {-20, 0, -4}, {-1, 0.5, -1.5}, {1, 0.5, 0.5},
                          {0, 0.5, -0.5}, {0, 0.4999, -0.4999}, {1, 0.4999, 0.5001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r=" << c.r << " c=" << c.c);
        EXPECT_NEAR(phase_offset(c.r, c.c, 8, 8), c.phase, 1e-12);
    }
}

TEST(Phase, WindowBoundsWithJOfEight) {
    struct Case {
        double phase;
        bool accepted;
    };
    // The bounds differ: 0.5 is inside, but 7.5, which is 8 less 0.5, is outside.
    const Case cases[] = {{0.5, true},   {-0.5, true},  {0.6, false}, {-0.6, false},
                          {7.5, false},  {-7.5, false}, {7.6, true},  {-7.6, true},
                          {0.0, true},   {0.5001, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        EXPECT_EQ(is_event_day(c.phase, 8), c.accepted);
    }
}

TEST(Phase, EventTimeBranches) {
    struct Case {
        double phase, length, hours, minutes;
    };
    // The hours expected are 12 - 24 * phase, after a phase near a full length is brought back by
    // that length: 9.75 - 10.001 is -0.251, giving 18.024 hours, or 18:01.44.
    const Case cases[] = {
        {0, 8, 12, 0},         {0.5, 8, 0, 0},       {-0.5, 8, 24, 0},
        {0.375, 8, 3, 0},      {-0.3125, 8, 19, 30}, {7.75, 8, 18, 0},
        {-7.75, 8, 6, 0},      {9.75, 10.001, 18, 1.44}, {-9.75, 10.001, 5, 58.56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.phase << " P=" << c.length);
        const EventTime time = event_time(c.phase, c.length);
        EXPECT_EQ(time.hours, c.hours);
        EXPECT_NEAR(time.minutes, c.minutes, 1e-6);
    }
}

}  // namespace
}  // namespace almanac
