// Full moon and new moon: one mean synodic month anchored at one reference
// lunation each.
#pragma once

#include <cstdint>

#include "calendar/calendar.hpp"
#include "cycles/events.hpp"
#include "cycles/phase.hpp"

namespace almanac {

namespace detail {

// Every lunar constant is a decimal of at most five places, so the phase test
// runs exactly in integers of 1e-5 day. In doubles an event that falls right
// at a midnight can land a hair outside both neighbouring days' windows and
// its lunation would be lost.
inline constexpr std::int64_t LUNAR_UNITS_PER_DAY = 100000;
inline constexpr std::int64_t SYNODIC_MONTH_UNITS = 2953059;  // 29.53059 days
inline constexpr std::int64_t HALF_DAY_UNITS = LUNAR_UNITS_PER_DAY / 2;

struct LunarReference {
    DayNumber day;              // the reference date
    std::int64_t offset_units;  // the reference event lies this long after the date's noon
};

constexpr LunarReference lunar_reference(EventKind kind) {
    constexpr LunarReference full_moon{day_number({9, 2, 1990}), 49990};
    constexpr LunarReference new_moon{day_number({24, 10, 1995}), -20000};
    return kind == EventKind::full_moon ? full_moon : new_moon;
}

}  // namespace detail

// Returns the phase of a lunar event on the day in 1e-5 day: the truncating
// remainder of (r - c) by the synodic month, strictly between -2953059 and
// 2953059. r never exceeds 2^40 days, so r * 1e5 fits in 64 bits.
constexpr std::int64_t lunar_phase_units(EventKind kind, DayNumber day) {
    const detail::LunarReference ref = detail::lunar_reference(kind);
    const std::int64_t r = day - ref.day;
    return (r * detail::LUNAR_UNITS_PER_DAY - ref.offset_units) % detail::SYNODIC_MONTH_UNITS;
}

// Returns whether the full moon or new moon (kind) falls on the day: its
// phase lies within half a day of the day's noon, the bound 0.5 included, or
// beyond the synodic month less half a day.
constexpr bool lunar_event_on(EventKind kind, DayNumber day) {
    return within_event_window(lunar_phase_units(kind, day), detail::SYNODIC_MONTH_UNITS,
                               detail::HALF_DAY_UNITS, std::int64_t{0});
}

constexpr bool test_lunar_event(EventKind kind, const CalendarDate& date) {
    return lunar_event_on(kind, day_number(date));
}

static_assert(test_lunar_event(EventKind::full_moon, {9, 2, 1990}));
static_assert(!test_lunar_event(EventKind::full_moon, {10, 2, 1990}));
static_assert(test_lunar_event(EventKind::new_moon, {24, 10, 1995}));

}  // namespace almanac
