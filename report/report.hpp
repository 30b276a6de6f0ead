// The report of a year: a cell for each of its events, the days in calendar
// order and the events of one day in EventKind order.
//
// A cell is a fixed-width text with no line break, 40 columns for a lunar
// event and 80 for a seasonal one, which the 80-column console arranges into
// two columns by itself. A year wider than its field is written whole and
// moves the rest of its cell on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calendar/calendar.hpp"
#include "cycles/events.hpp"
#include "cycles/phase.hpp"
#include "cycles/seasons.hpp"
#include "cycles/year_events.hpp"

namespace almanac {

class Console;

inline constexpr std::size_t LUNAR_CELL_WIDTH = 40;
inline constexpr std::size_t SEASONAL_CELL_WIDTH = 80;
// The widest year, -2147483648, takes 6 columns beyond its field of 5.
inline constexpr std::size_t MAX_YEAR_EXCESS = 6;

// The 17-character label of each kind, trailing blanks included.
std::string_view event_label(EventKind kind);

// A time as the clock shows it: whole hours 0 to 24 and whole minutes 0 to 59.
struct ClockTime {
    std::int32_t hours;
    std::int32_t minutes;
};

// Turns the whole hours (0 to 24) and unrounded minutes of an event time
// into a clock time: minutes rounded to a whole number (halves away from
// zero), 60 minutes carried into the hour, a time before 0:00 shown as 0:00
// and one past 24:00 as 24:00.
ClockTime clock_time(double hours, double minutes);

// The cells of the events of one year. Each kind's line is laid out once:
// its label, the year, the blanks and, for a season, the colon of the time;
// a cell is its kind's line with its date and time put in.
class YearCells {
public:
    // A value from 0 to 99 in two columns, a blank before a single digit:
    // the day, the month, the hours and the minutes.
    static constexpr std::array<char, 2> two_columns(std::int32_t value) {
        return {value < 10 ? ' ' : static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    }
    // The day and month as a cell shows them, a blank between them.
    using DateText = std::array<char, 5>;
    static constexpr DateText date_text(std::int32_t day, std::int32_t month) {
        const auto d = two_columns(day);
        const auto m = two_columns(month);
        return {d[0], d[1], ' ', m[0], m[1]};
    }

    explicit YearCells(std::int32_t year);

    // The cell of the event on the date: a lunar event's, or a seasonal
    // one's at its time (whole hours 0 to 24, unrounded minutes). It stands
    // until the next cell of its kind.
    std::string_view lunar(EventKind kind, const DateText& date);
    std::string_view seasonal(EventKind kind, const DateText& date, const EventTime& time);

private:
    // The line of the kind with the date put in.
    char* dated(EventKind kind, const DateText& date);

    std::array<std::array<char, SEASONAL_CELL_WIDTH + MAX_YEAR_EXCESS>, 6> lines_;  // by EventKind
    std::size_t excess_;  // columns by which the year is wider than its field
};

// Write the cell of an event at the cursor, as one write.
void write_lunar_cell(Console& console, EventKind kind, const CalendarDate& date);
void write_seasonal_cell(Console& console, EventKind kind, const CalendarDate& date,
                         double hours, double minutes);

// The report's per-day hook, as a walk over the year's dates defines the
// report: the six tests in EventKind order, and the cell of each event found
// written at once. `season` holds the lengths of the date's year.
void report_day(Console& console, const CalendarDate& date, const SeasonalYear& season);

// Writes the report of the year: the cells of the events find_year_events
// finds, as the walk with report_day writes them.
void report_year(Console& console, std::int32_t year);
// The same for the events found for the year.
void write_year_cells(Console& console, std::int32_t year, const YearEvents& found);

}  // namespace almanac
