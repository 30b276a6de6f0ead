// Equinoxes and solstices: each recurs with a year length of its own, a base
// length plus a sinusoid of period 20937 years, the four sinusoids a quarter
// period apart.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "calendar/calendar.hpp"
#include "cycles/events.hpp"
#include "cycles/phase.hpp"

namespace almanac {

inline constexpr double BASE_YEAR_LENGTH = 365.24218745;   // days
inline constexpr double YEAR_LENGTH_AMPLITUDE = 0.000599;  // days
inline constexpr double TWO_PI = 6.2831853072;             // 2 pi to 11 digits, as the model has it
inline constexpr double SEASON_PERIOD = 20937;             // years
inline constexpr std::int32_t SEASON_EPOCH_YEAR = 1070;    // astronomical year of angle 0

// Returns the season angle of the calendar year, in radians: 0 in 1070,
// growing by 2 pi / 20937 a year. Defined for every 32-bit year.
double season_angle(std::int32_t year);

// Returns the seasonal kind's year length in the calendar year, in days.
double year_length(EventKind kind, std::int32_t year);

// Returns the seasonal kind's year length averaged over the time from its
// reference year to the calendar year, in days.
double mean_year_length(EventKind kind, std::int32_t year);

// The two lengths a seasonal test uses for one year and kind.
struct SeasonLengths {
    double mean;           // M: divisor and time length
    double instantaneous;  // L: multiplier and window (for the vernal equinox M serves)
};

// The lengths of all four seasonal kinds for one listed year, evaluated once.
struct SeasonalYear {
    std::array<SeasonLengths, 4> lengths;

    const SeasonLengths& of(EventKind kind) const { return lengths[seasonal_index(kind)]; }
};

// Returns the lengths of all four seasonal kinds in the calendar year.
SeasonalYear seasonal_year(std::int32_t year);

// Returns the lengths of one seasonal kind in the calendar year: the same
// as seasonal_year(year).of(kind).
SeasonLengths season_lengths(EventKind kind, std::int32_t year);

// Returns the local time of the seasonal event (kind) when it falls on the
// date, whose year's lengths are given; nothing otherwise.
std::optional<EventTime> test_seasonal_event(EventKind kind, const CalendarDate& date,
                                             const SeasonLengths& lengths);

namespace detail {

struct SeasonReference {
    CalendarDate date;       // the reference event's date; its year is the mean's reference year
    double offset;           // days after the date's noon
    double reference_angle;  // season_angle of the reference year
    DayNumber day = day_number(date);
};

inline constexpr std::array<SeasonReference, 4> SEASON_REFERENCES = {{
    {{20, 3, 1988}, 0, 0.275491432011},
    {{21, 6, 1989}, 0.007639, 0.275791531610},
    {{23, 9, 2007}, 0.009722, 0.281193324394},
    {{22, 12, 1987}, 0.000694, 0.275191332412},
}};

constexpr const SeasonReference& season_reference(EventKind kind) {
    return SEASON_REFERENCES[seasonal_index(kind)];
}

inline double seasonal_phase(EventKind kind, DayNumber day, const SeasonLengths& lengths) {
    const SeasonReference& ref = season_reference(kind);
    const auto r = static_cast<double>(day - ref.day);
    return phase_offset(r, ref.offset, lengths.mean, lengths.instantaneous);
}

inline std::optional<EventTime> seasonal_time(double phase, const SeasonLengths& lengths) {
    if (!is_event_day(phase, lengths.instantaneous)) return std::nullopt;
    return event_time(phase, lengths.mean);
}

}  // namespace detail

// Returns the local time of the seasonal event (kind) when it falls on the
// day, whose year's lengths are given; nothing otherwise.
inline std::optional<EventTime> seasonal_event_on(EventKind kind, DayNumber day,
                                                  const SeasonLengths& lengths) {
    return detail::seasonal_time(detail::seasonal_phase(kind, day, lengths), lengths);
}

}  // namespace almanac
