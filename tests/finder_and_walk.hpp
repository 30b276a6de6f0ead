// Whether the listings of the finder and of the walk hold together around a
// year: over the year before, the year and the year after, which see every
// event the year's first and last midnights decide on.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "calendar/calendar.hpp"
#include "cycles/year_events.hpp"
#include "recurrence.hpp"
#include "walk.hpp"

namespace almanac::testing_support {

// The years around the year, without year 0 (it repeats year 1's day
// numbers) and without years beyond the 32-bit range.
inline std::vector<std::int32_t> years_around(std::int32_t year) {
    std::vector<std::int32_t> years;
    for (std::int64_t y = std::int64_t{year} - 1; y <= std::int64_t{year} + 1; ++y) {
        if (y != 0 && y >= INT32_MIN && y <= INT32_MAX) years.push_back(static_cast<std::int32_t>(y));
    }
    return years;
}

// Returns whether every event the finder lists around the year follows the
// one before after its cycle.
inline bool finder_recurs_around(std::int32_t year) {
    Recurrence recurrence;
    bool regular = true;
    for (const std::int32_t y : years_around(year)) {
        const YearEvents found = find_year_events(y);
        for (const FoundEvent& event : found.events()) {
            if (recurrence.irregular_gap(event.kind, event.day)) regular = false;
        }
    }
    return regular;
}

// The same for the events a walk over the days finds.
inline bool walk_recurs_around(std::int32_t year) {
    Recurrence recurrence;
    bool regular = true;
    for (const std::int32_t y : years_around(year)) {
        walk_year(y, [&](EventKind kind, const CalendarDate& date, const auto&) {
            if (recurrence.irregular_gap(kind, day_number(date))) regular = false;
        });
    }
    return regular;
}

}  // namespace almanac::testing_support
