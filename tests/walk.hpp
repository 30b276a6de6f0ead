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
#include "report/report.hpp"

namespace almanac::testing_support {

// Calls found(kind, date, time) for each event the per-day tests accept in
// the year, in the walk's order; a lunar event's time is 0:00. The year
// lengths depend on the year alone, so they are evaluated once.
template <class Found>
void walk_year(std::int32_t year, Found&& found) {
    const SeasonalYear season = seasonal_year(year);
    for_each_date(year, [&](const CalendarDate& date) {
        for (const EventKind kind : LUNAR_EVENTS) {
            if (test_lunar_event(kind, date)) found(kind, date, EventTime{0, 0});
        }
        for (const EventKind kind : SEASONAL_EVENTS) {
            if (const auto time = test_seasonal_event(kind, date, season.of(kind))) found(kind, date, *time);
        }
    });
}

// The year's report as the walk writes it: report_day on every date.
inline void walk_report_year(Console& console, std::int32_t year) {
    const SeasonalYear season = seasonal_year(year);
    for_each_date(year, [&](const CalendarDate& date) { report_day(console, date, season); });
}

}  // namespace almanac::testing_support
