// The finder's events against the walk's: where the two may differ, and
// whether the finder's listing holds together around a year.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "calendar/calendar.hpp"
#include "found_events.hpp"
#include "recurrence.hpp"
#include "walk.hpp"

namespace almanac::testing_support {

// The events a walk over the year's days finds, by day number; a lunar
// event's time is 0:00.
inline std::vector<FoundEvent> walked_events(std::int32_t year) {
    std::vector<FoundEvent> events;
    walk_year(year, [&](EventKind kind, const CalendarDate& date, const EventTime& time) {
        events.push_back({kind, day_number(date), time});
    });
    return events;
}

// Returns whether the event is a seasonal one within two minutes of a
// midnight, where the per-day test can accept one cycle on two days or on
// none and the finder places it by its own rules.
inline bool at_a_midnight(const FoundEvent& event) {
    const double minutes = event.time.hours * 60 + event.time.minutes;
    return !is_lunar(event.kind) && (minutes <= 2 || minutes >= 24 * 60 - 2);
}

// Returns whether every event that only one of the finder and the walk
// lists for the year (at its day and time) lies at a midnight.
inline bool differ_only_at_midnights(std::int32_t year) {
    const std::vector<FoundEvent> found = found_events(year);
    const std::vector<FoundEvent> walked = walked_events(year);
    const auto same = [](const FoundEvent& a, const FoundEvent& b) {
        return a.kind == b.kind && a.day == b.day && a.time.hours == b.time.hours &&
               a.time.minutes == b.time.minutes;
    };
    const auto listed_in = [&](const auto& list, const FoundEvent& event) {
        return std::any_of(list.begin(), list.end(), [&](const FoundEvent& e) { return same(e, event); });
    };
    const auto only_at_midnights = [&](const auto& these, const auto& others) {
        return std::all_of(these.begin(), these.end(), [&](const FoundEvent& event) {
            return listed_in(others, event) || at_a_midnight(event);
        });
    };
    return only_at_midnights(found, walked) && only_at_midnights(walked, found);
}

// The years around the year, without year 0 (it repeats year 1's day
// numbers) and without years beyond the 32-bit range.
inline std::vector<std::int32_t> years_around(std::int32_t year) {
    std::vector<std::int32_t> years;
    for (std::int64_t y = std::int64_t{year} - 1; y <= std::int64_t{year} + 1; ++y) {
        if (y != 0 && y >= INT32_MIN && y <= INT32_MAX) years.push_back(static_cast<std::int32_t>(y));
    }
    return years;
}

// Returns whether every event the finder lists in the year before, the
// year and the year after follows the one before after its cycle.
inline bool finder_recurs_around(std::int32_t year) {
    Recurrence recurrence;
    bool regular = true;
    for (const std::int32_t y : years_around(year)) {
        for (const FoundEvent& event : found_events(y)) {
            if (recurrence.irregular_gap(event.kind, event.day)) regular = false;
        }
    }
    return regular;
}

}  // namespace almanac::testing_support
