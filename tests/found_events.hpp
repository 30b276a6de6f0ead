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

// The events the finder lists for the year, in its order.
inline std::vector<FoundEvent> found_events(std::int32_t year) {
    const DayNumber first = day_number({1, 1, year});
    std::vector<FoundEvent> events;
    events.reserve(MAX_MOONS_PER_YEAR + MAX_SEASONS_PER_YEAR);
    find_year_events(year).in_calendar_order(
        [&](EventKind kind, DayOfYear day) { events.push_back({kind, first + day, {}}); },
        [&](const SeasonalEvent& event) {
            events.push_back({event.kind, first + event.day, event.time});
        });
    return events;
}

}  // namespace almanac::testing_support
