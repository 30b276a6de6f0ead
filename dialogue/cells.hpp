// Report cells: fixed-width texts with no line break, 40 columns for a lunar
// event and 80 for a seasonal one, which the 80-column screen arranges into
// two columns by itself. A year wider than its field is written whole and
// shifts the rest of the cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calendar/calendar.hpp"
#include "cycles/events.hpp"
#include "cycles/phase.hpp"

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
    double hours;
    double minutes;
};

// Turns the hours and unrounded minutes of an event time into a clock time:
// minutes rounded to a whole number (halves away from zero), 60 minutes
// carried into the hour, a time before 0:00 shown as 0:00 and one past 24:00
// as 24:00.
ClockTime clock_time(double hours, double minutes);

// The text all cells of one year share, laid out once: for each kind its
// label, the year in its field (whole when wider, the rest moved on by the
// excess), the closing blanks and, for a season, the colon of the time. A
// cell is one copy of its kind's line with its day, month and time put in.
class YearCells {
public:
    explicit YearCells(std::int32_t year);

    // Puts the lunar cell of an existing day and month of the year at out,
    // which has room for LUNAR_CELL_WIDTH + MAX_YEAR_EXCESS characters;
    // returns its length.
    std::size_t put_lunar(char* out, EventKind kind, std::int32_t day, std::int32_t month) const;
    // Puts the seasonal cell of an existing day and month of the year and an
    // event time (whole hours 0 to 24, unrounded minutes) at out, which has
    // room for SEASONAL_CELL_WIDTH + MAX_YEAR_EXCESS characters; returns its
    // length.
    std::size_t put_seasonal(char* out, EventKind kind, std::int32_t day, std::int32_t month,
                             double hours, double minutes) const;
    // Writes the cell of an event of any kind on the day and month straight
    // into the console's output, as one write: a seasonal one with its time.
    void write(Console& console, EventKind kind, std::int32_t day, std::int32_t month,
               const EventTime& time) const;

    using Line = std::array<char, SEASONAL_CELL_WIDTH + MAX_YEAR_EXCESS>;

private:
    std::array<Line, 6> lines_;  // by EventKind
    std::size_t excess_;         // columns by which the year is wider than its field
};

// The same for a single cell, its year's text laid out for it alone.
std::size_t put_lunar_cell(char* out, EventKind kind, const CalendarDate& date);
std::size_t put_seasonal_cell(char* out, EventKind kind, const CalendarDate& date, double hours,
                              double minutes);
void write_lunar_cell(Console& console, EventKind kind, const CalendarDate& date);
void write_seasonal_cell(Console& console, EventKind kind, const CalendarDate& date,
                         double hours, double minutes);
void write_event_cell(Console& console, EventKind kind, const CalendarDate& date,
                      const EventTime& time);

}  // namespace almanac
