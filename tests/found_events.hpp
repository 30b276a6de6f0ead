// A year's events as the finder lists them, one by one with their day
// numbers, for comparing with a walk over the days and across years.
#pragma once

#include <cstdint>
#include <vector>

#include "calendar/calendar.hpp"
#include "cycles/year_events.hpp"

namespace almanac::testing_support {

struct FoundEvent {
    EventKind kind;
    DayNumber day;
    EventTime time;  // seasonal events only
};

// The events the finder lists for the year, in calendar order: its moons,
// their kinds alternating, and its seasons, merged by day; on one day the
// moons come first, as their kinds do.
inline std::vector<FoundEvent> found_events(std::int32_t year) {
    const DayNumber first = day_number({1, 1, year});
    const YearEvents found = find_year_events(year);
    std::vector<FoundEvent> events;
    std::size_t season = 0;
    const auto add_seasons_before = [&](DayNumber day) {
        for (; season < found.season_count && first + found.seasons[season].day < day; ++season) {
            events.push_back({found.seasons[season].kind, first + found.seasons[season].day,
                              found.seasons[season].time});
        }
    };
    EventKind moon = found.first_moon;
    for (std::size_t m = 0; m < found.moon_count; ++m) {
        add_seasons_before(first + found.moon_days[m]);
        events.push_back({moon, first + found.moon_days[m], {}});
        moon = moon == EventKind::full_moon ? EventKind::new_moon : EventKind::full_moon;
    }
    add_seasons_before(first + DayNumber{400});
    return events;
}

}  // namespace almanac::testing_support
