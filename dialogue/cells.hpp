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
#include "cycles/year_events.hpp"

namespace almanac {

class Console;
class PlainWriter;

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

// The columns of a cell's day and month, as one piece: the blanks before
// the day in its field of 2 and the month in its field of 3, with the
// three columns before them, which end every lunar label in blanks.
using DateText = std::array<char, 8>;

// The text all cells of one year share: the year, and the date text of
// each of its days. A year that fits its field goes into every cell in one
// piece, over its kind's line fixed in the build; for a wider one each
// kind's line is laid out once: its label, the year in its field, whole
// and the rest moved on by the excess, the closing blanks and, for a
// season, the colon of the time. A cell is one copy of its kind's line
// with its date and time put in.
class YearCells {
public:
    explicit YearCells(std::int32_t year);

    // Puts the lunar cell of a date of the year, given as its text, at out,
    // which has room for LUNAR_CELL_WIDTH + MAX_YEAR_EXCESS characters;
    // returns its length.
    std::size_t put_lunar(char* out, EventKind kind, const DateText& date) const;
    // Puts the seasonal cell of a date of the year, given as its text, and
    // an event time (whole hours 0 to 24, unrounded minutes) at out, which
    // has room for SEASONAL_CELL_WIDTH + MAX_YEAR_EXCESS characters;
    // returns its length.
    std::size_t put_seasonal(char* out, EventKind kind, const DateText& date, double hours,
                             double minutes) const;
    // The date text of a day of the year, counted by day number from 1
    // January (year 0's shared day 59 reads as 1 March).
    const DateText& date_of(DayOfYear day) const { return dates_[day]; }
    // Write the cell straight into the console's output, as one write.
    void write_lunar(PlainWriter& out, EventKind kind, const DateText& date) const;
    void write_seasonal(PlainWriter& out, EventKind kind, const DateText& date,
                        const EventTime& time) const;

    // Writes the cells of the year's events in calendar order and, within a
    // day, in EventKind order, each as one write.
    void write(Console& console, const YearEvents& found) const;

    // With blanks past the widest cell, for copies in whole pieces.
    using Line = std::array<char, SEASONAL_CELL_WIDTH + 16>;

private:
    template <std::size_t WIDTH>
    std::size_t put_cell(char* out, EventKind kind, const DateText& date) const;
    // Writes the cell of a year wider than its field: a copy of its
    // laid-out line, placed with its blank tail.
    template <std::size_t WIDTH>
    void write_laid_out(PlainWriter& out, EventKind kind, const DateText& date,
                        const EventTime* time) const;

    std::array<Line, 6> lines_;    // by EventKind, laid out for a year wider than its field
    std::size_t excess_;           // columns by which the year is wider than its field
    std::array<char, 8> year_;     // the year's field and 3 blanks, for a year that fits it
    const DateText* dates_;        // by day of the year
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
