// The definition of a year's report, as a walk: every existing date of the
// year in calendar order, the six per-day tests on each in EventKind order,
// and a cell for each event the moment its test finds it. The program finds
// its events cycle by cycle instead; this walk is what it is checked against.
#pragma once

#include <cstdint>

#include "calendar/calendar.hpp"
#include "console/console.hpp"
#include "cycles/lunar.hpp"
#include "cycles/seasons.hpp"
#include "dialogue/cells.hpp"

namespace almanac::testing_support {

inline void walk_report_day(Console& console, const CalendarDate& date, const SeasonalYear& season) {
    for (const EventKind kind : LUNAR_EVENTS) {
        if (test_lunar_event(kind, date)) write_lunar_cell(console, kind, date);
    }
    for (const EventKind kind : SEASONAL_EVENTS) {
        if (const auto time = test_seasonal_event(kind, date, season.of(kind))) {
            write_seasonal_cell(console, kind, date, time->hours, time->minutes);
        }
    }
}

// The year lengths depend on the year alone, so they are evaluated once.
inline void walk_report_year(Console& console, std::int32_t year) {
    const SeasonalYear season = seasonal_year(year);
    for_each_date(year, [&](const CalendarDate& date) { walk_report_day(console, date, season); });
}

}  // namespace almanac::testing_support
