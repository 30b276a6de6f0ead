// Report cells: fixed-width texts with no line break, 40 columns for a lunar
// event and 80 for a seasonal one, which the 80-column screen arranges into
// two columns by itself. A number wider than its field is written whole and
// shifts the rest of the cell.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calendar/calendar.hpp"
#include "cycles/events.hpp"

namespace almanac {

class Console;

// A cell's text, built without allocating. The widest cell (every number at
// its widest) has 17 + 3 * 11 + 4 + 1 + 2 + 46 characters, well inside.
class CellText {
public:
    void append(std::string_view text);
    // Returns where the blanks begin, for writing over them.
    char* append_blanks(std::size_t count);
    // The same for a count known when compiling, on a cell that has room.
    template <std::size_t COUNT>
    char* append_blanks() {
        static_assert(COUNT <= CAPACITY);
        assert(length_ + COUNT <= CAPACITY);
        char* const blanks = chars_.data() + length_;
        std::memset(blanks, ' ', COUNT);
        length_ += COUNT;
        return blanks;
    }
    std::string_view view() const { return {chars_.data(), length_}; }

private:
    static constexpr std::size_t CAPACITY = 160;
    std::array<char, CAPACITY> chars_;  // only the first length_ are read
    std::size_t length_ = 0;
};

// The 17-character label of each kind, trailing blanks included.
std::string_view event_label(EventKind kind);

// Appends the value in decimal, right-aligned in width columns, never cut.
void append_integer_field(CellText& cell, std::int64_t value, std::size_t width);

// Appends the value rounded to a whole number (halves away from zero), with
// "-" for any negative value, even one that rounds to 0; right-aligned in
// width columns, never cut.
void append_real_field(CellText& cell, double value, std::size_t width);

// A time as the clock shows it: whole hours 0 to 24 and whole minutes 0 to 59.
struct ClockTime {
    double hours;
    double minutes;
};

// Turns the hours and unrounded minutes of an event time into a clock time:
// minutes rounded as the real field rounds them, 60 minutes carried into the
// hour, a time before 0:00 shown as 0:00 and one past 24:00 as 24:00.
ClockTime clock_time(double hours, double minutes);

CellText lunar_cell(EventKind kind, const CalendarDate& date);
CellText seasonal_cell(EventKind kind, const CalendarDate& date, double hours, double minutes);

// Each writes its cell to the console as one write.
void write_lunar_cell(Console& console, EventKind kind, const CalendarDate& date);
void write_seasonal_cell(Console& console, EventKind kind, const CalendarDate& date,
                         double hours, double minutes);

}  // namespace almanac
