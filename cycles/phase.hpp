// Where a day lies in an event's cycle, whether the event falls on it, and at
// what time of day.
//
// Time scale: a day difference counts from noon to noon, so a phase of 0 puts
// the event at 12:00 of the day under test and a phase of t (|t| <= 0.5) puts
// it t days before that noon. Phases keep the sign of the position: before the
// reference event they are negative, never wrapped into [0, K).
#pragma once

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "calendar/calendar.hpp"

namespace almanac {

// The largest magnitude frac is handed: a day difference between two dates
// of 32-bit years, divided by a cycle of at least a day (phase_offset), is
// no larger than the difference itself; a raw hour (event_time) lies within
// a few cycles' hours of 12.
inline constexpr double FRAC_ARGUMENT_BOUND = static_cast<double>(
    day_number({31, 12, INT32_MAX}) - day_number({1, 1, INT32_MIN}));
static_assert(FRAC_ARGUMENT_BOUND < 0x1p53, "below 2^53 every double's whole part fits an int64");

// Returns x minus its whole part taken toward zero: keeps the sign of x.
// The whole part goes through a 64-bit integer, which truncates toward zero
// as std::trunc does, exact for every argument (FRAC_ARGUMENT_BOUND).
inline double frac(double x) {
    assert(std::fabs(x) <= FRAC_ARGUMENT_BOUND);
    return x - static_cast<double>(static_cast<std::int64_t>(x));
}

// Returns the whole number nearest x, halves away from zero, for |x| below
// 2^62. x minus its truncation is exact, so no value just below a half
// rounds up.
constexpr std::int64_t round_half_away(double x) {
    const auto whole = static_cast<std::int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    return whole + static_cast<std::int64_t>(fraction >= 0.5) -
           static_cast<std::int64_t>(fraction <= -0.5);
}

static_assert(round_half_away(2.5) == 3 && round_half_away(-2.5) == -3);
static_assert(round_half_away(0.49999999999999994) == 0 && round_half_away(-0.3) == 0);
static_assert(round_half_away(9.5) == 10 && round_half_away(7.4) == 7);

// Returns the phase Frac((r - c) / D) * K, strictly between -K and K.
inline double phase_offset(double r, double c, double divisor, double multiplier) {
    const double x = r - c;
    const double q = x / divisor;
    const double f = frac(q);
    return f * multiplier;
}

// Returns whether a phase puts the event on the day under test: its
// magnitude within half a day of noon (the bound included), or within the
// last half day of the window length J (J less half a day excluded). Any
// unit serves, half_day being half a day in it; a margin narrows both parts
// of the window by that much, for a test that must hold clear of the edges.
template <class Real>
constexpr bool within_event_window(Real phase, Real window, Real half_day, Real margin) {
    // std::fabs where it may run: it is not constexpr.
    Real magnitude = phase < 0 ? -phase : phase;
    if constexpr (std::is_floating_point_v<Real>) {
        if (!std::is_constant_evaluated()) magnitude = std::fabs(phase);
    }
    return magnitude <= half_day - margin || magnitude > window - half_day + margin;
}

// A window of 8 days, and one of 800 units of 1/100 day.
static_assert(within_event_window(0.5, 8.0, 0.5, 0.0) && within_event_window(-0.5, 8.0, 0.5, 0.0));
static_assert(!within_event_window(0.6, 8.0, 0.5, 0.0));
static_assert(!within_event_window(-7.5, 8.0, 0.5, 0.0));
static_assert(within_event_window(7.6, 8.0, 0.5, 0.0) && within_event_window(-7.6, 8.0, 0.5, 0.0));
static_assert(!within_event_window(0.5, 8.0, 0.5, 0.01));
static_assert(!within_event_window(7.505, 8.0, 0.5, 0.01));
static_assert(within_event_window(-50, 800, 50, 0) && !within_event_window(750, 800, 50, 0));

// The same for a phase in days, the day's own window: half a day on either
// side of its noon (0.5 inclusive, J - 0.5 exclusive).
inline bool is_event_day(double phase, double window) {
    return within_event_window(phase, window, 0.5, 0.0);
}

struct EventTime {
    double hours;    // a whole number, normally 0 to 24
    double minutes;  // with its fraction, normally in [0, 60)
};

// Returns the local time of an event whose phase is_event_day accepted. Phases
// beyond the first half day are first moved one time length P toward zero.
inline EventTime event_time(double phase, double time_length) {
    double raw_hour = 0.0;
    if (std::fabs(phase) <= 0.5) {
        raw_hour = 12 - 24 * phase;
    } else if (phase > 0) {
        raw_hour = (time_length - phase) * 24 + 12;
    } else {
        raw_hour = (-phase - time_length) * 24 + 12;
    }
    const double fraction = frac(raw_hour);
    return {raw_hour - fraction, fraction * 60};
}

}  // namespace almanac
