// Every event of one year, found cycle by cycle instead of by testing each of
// its days.
//
// For each kind, only the cycles whose event can fall in the year are looked
// at, and each is placed on the day the per-day test of a day-by-day walk
// accepts it on: a lunation's day follows from the exact integer test
// directly; a seasonal event's day is the one its instant predicts where the
// test accepts it well inside the window, else the predicted day and its two
// neighbours are put to the test. So the two agree on every day the test
// places one event on exactly one day. Where it does not, a seasonal event
// is still listed once:
//
// - Within a year: the three kinds whose window is the instantaneous length
//   L but whose cycle is the mean length M can accept one cycle on two
//   neighbouring days, or on neither, when its instant lies within about
//   |M - L| / L day of a midnight (far out, the rounding of the phase adds
//   exact half-day ties). Of two such days the later is kept when its noon
//   lies at or after the reference event, else the earlier one: the rule of
//   the per-day test itself for an event at a midnight. Where neither day
//   accepts, the event goes on the day that rule picks, at 0:00 (the later
//   day) or 24:00 (the earlier one).
// - At the midnight where a year begins, the ending year's lengths decide
//   on which side of it an event lies, so that two years never both list
//   it nor both leave it out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "calendar/calendar.hpp"
#include "cycles/events.hpp"
#include "cycles/phase.hpp"

namespace almanac {

// Thirteen of a lunar phase fit in a year, and two of a seasonal kind (one
// just after 1 January and the next just before 31 December of a leap
// year).
inline constexpr std::size_t MAX_EVENTS_OF_A_LUNAR_KIND = 13;
inline constexpr std::size_t MAX_EVENTS_OF_A_SEASONAL_KIND = 2;
inline constexpr std::size_t MAX_MOONS_PER_YEAR = LUNAR_EVENTS.size() * MAX_EVENTS_OF_A_LUNAR_KIND;
inline constexpr std::size_t MAX_SEASONS_PER_YEAR =
    SEASONAL_EVENTS.size() * MAX_EVENTS_OF_A_SEASONAL_KIND;

// A day of the year: the days after its 1 January by day number (year 0
// has year 1's numbers, so its 29 February and 1 March are both 59).
using DayOfYear = std::uint16_t;

struct SeasonalEvent {
    DayOfYear day;
    EventKind kind;
    EventTime time;
};

// The events of one year: the days of the full and new moons, whose kinds
// alternate, and the seasons in calendar order, each with its time.
struct YearEvents {
    std::array<DayOfYear, MAX_MOONS_PER_YEAR> moon_days;  // ascending, moon_count of them
    // Calendar order, and EventKind order within a day; season_count of them.
    std::array<SeasonalEvent, MAX_SEASONS_PER_YEAR> seasons;
    std::uint8_t moon_count;
    std::uint8_t season_count;
    EventKind first_moon;  // the kind of moon_days[0]; the other kind's days come between

    std::size_t count() const { return std::size_t{moon_count} + season_count; }
};

// Returns the events of the year. Defined for every 32-bit year; year 0
// has year 1's day numbers.
YearEvents find_year_events(std::int32_t year);

}  // namespace almanac
