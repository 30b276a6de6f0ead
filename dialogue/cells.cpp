#include "dialogue/cells.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "console/console.hpp"

namespace almanac {
namespace {

// Each cell is a line of blanks with the label and the numbers written into
// it, every number right-aligned to end at its field's last column.
constexpr std::size_t LABEL_WIDTH = 17;
constexpr std::size_t DAY_WIDTH = 2;
constexpr std::size_t MONTH_WIDTH = 3;
constexpr std::size_t YEAR_WIDTH = 5;
constexpr std::size_t HOURS_WIDTH = 4;
constexpr std::size_t MINUTES_WIDTH = 2;
constexpr std::size_t LUNAR_TRAILING_BLANKS = 13;
constexpr std::size_t SEASONAL_TRAILING_BLANKS = 46;

constexpr std::size_t DAY_END = LABEL_WIDTH + DAY_WIDTH;
constexpr std::size_t MONTH_END = DAY_END + MONTH_WIDTH;
constexpr std::size_t YEAR_END = MONTH_END + YEAR_WIDTH;
// The time's columns, counted from the end of the year.
constexpr std::size_t HOURS_END = HOURS_WIDTH;
constexpr std::size_t MINUTES_END = HOURS_END + 1 + MINUTES_WIDTH;

static_assert(YEAR_END + LUNAR_TRAILING_BLANKS == LUNAR_CELL_WIDTH);
static_assert(YEAR_END + MINUTES_END + SEASONAL_TRAILING_BLANKS == SEASONAL_CELL_WIDTH);

constexpr std::string_view DIGIT_PAIRS =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two columns of each value from 0 to 99 in its field: a blank before a
// single digit.
constexpr auto PADDED_PAIRS = [] {
    std::array<char, DIGIT_PAIRS.size()> pairs{};
    std::copy(DIGIT_PAIRS.begin(), DIGIT_PAIRS.end(), pairs.begin());
    for (std::size_t value = 0; value < 10; ++value) pairs[2 * value] = ' ';
    return pairs;
}();

// Writes a value from 0 to 99 into the two columns before end: day, month,
// hours and minutes.
void put_small(char* end, std::int32_t value) {
    assert(value >= 0 && value < 100);
    std::memcpy(end - 2, &PADDED_PAIRS[2 * static_cast<std::size_t>(value)], 2);
}

// Unsigned negation keeps the magnitude of -2147483648.
std::uint32_t magnitude_of(std::int32_t year) {
    return year < 0 ? 0U - static_cast<std::uint32_t>(year) : static_cast<std::uint32_t>(year);
}

// Writes the year in decimal, "-" before a negative one, so that its last
// digit stands just before end, two digits at a time.
void put_year(char* end, std::int32_t year) {
    std::uint32_t rest = magnitude_of(year);
    while (rest >= 10) {
        const std::size_t pair = 2 * static_cast<std::size_t>(rest % 100);
        end -= 2;
        end[0] = DIGIT_PAIRS[pair];
        end[1] = DIGIT_PAIRS[pair + 1];
        rest /= 100;
    }
    if (rest > 0 || year == 0) *--end = static_cast<char>('0' + rest);
    if (year < 0) *--end = '-';
}

// The columns by which the year's text, "-" included, is wider than its field.
std::size_t year_excess(std::int32_t year) {
    if (year >= -9999 && year <= 99999) return 0;  // the five columns hold it
    constexpr std::array<std::uint32_t, 9> powers_of_ten = {
        10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    const std::uint32_t magnitude = magnitude_of(year);
    std::size_t length = year < 0 ? 2 : 1;
    for (const std::uint32_t power : powers_of_ten) length += magnitude >= power ? 1 : 0;
    return length - YEAR_WIDTH;
}

// The magnitude's whole part, raised by one when its first decimal is 5 or
// more. m - trunc(m) is exact, so no value just below a half rounds up.
// The raise is added as a number: the first decimal of a time's minutes is
// anyone's guess, and a branch on it would be mispredicted half the time.
double round_magnitude(double magnitude) {
    const double whole = std::trunc(magnitude);
    return whole + static_cast<double>(magnitude - whole >= 0.5);
}

double round_half_away(double value) {
    const double rounded = round_magnitude(std::fabs(value));
    return value < 0 ? -rounded : rounded;
}

// The whole number a clock time's hours or minutes show.
std::int32_t shown_whole(double value) {
    const double rounded = round_magnitude(value);
    assert(rounded >= 0 && rounded < 100);
    return static_cast<std::int32_t>(rounded);
}

// Puts the label and the date of an existing date into a line of WIDTH
// blanks, widened by the year's excess; returns the line's length.
template <std::size_t WIDTH>
std::size_t put_dated_line(char* out, EventKind kind, const CalendarDate& date) {
    const std::size_t excess = year_excess(date.year);
    // A fixed count of blanks is a few vector stores; the excess, rarely
    // there, is added apart.
    std::memset(out, ' ', WIDTH);
    if (excess > 0) std::memset(out + WIDTH, ' ', excess);
    std::memcpy(out, event_label(kind).data(), LABEL_WIDTH);  // every label has that width
    put_small(out + DAY_END, date.day);
    put_small(out + MONTH_END, date.month);
    put_year(out + YEAR_END + excess, date.year);
    return WIDTH + excess;
}

}  // namespace

std::string_view event_label(EventKind kind) {
    switch (kind) {
        case EventKind::full_moon: return "full moon at     ";
        case EventKind::new_moon: return "new moon at      ";
        case EventKind::vernal_equinox: return "vernal equinox   ";
        case EventKind::summer_solstice: return "summer solstice  ";
        case EventKind::autumnal_equinox: return "autumnal equinox ";
        case EventKind::winter_solstice: return "winter solstice  ";
    }
    return "";
}

ClockTime clock_time(double hours, double minutes) {
    constexpr double minutes_per_hour = 60;
    constexpr double end_of_day = 24;
    if (minutes < 0) return {0, 0};
    ClockTime time{hours, round_half_away(minutes)};
    if (time.minutes >= minutes_per_hour) {
        time.hours += 1;
        time.minutes = 0;
    }
    if (time.hours > end_of_day || (time.hours == end_of_day && time.minutes > 0)) {
        return {end_of_day, 0};
    }
    return time;
}

std::size_t put_lunar_cell(char* out, EventKind kind, const CalendarDate& date) {
    return put_dated_line<LUNAR_CELL_WIDTH>(out, kind, date);
}

std::size_t put_seasonal_cell(char* out, EventKind kind, const CalendarDate& date, double hours,
                              double minutes) {
    const ClockTime shown = clock_time(hours, minutes);
    const std::size_t length = put_dated_line<SEASONAL_CELL_WIDTH>(out, kind, date);
    char* const year_end = out + YEAR_END + (length - SEASONAL_CELL_WIDTH);
    put_small(year_end + HOURS_END, shown_whole(shown.hours));
    year_end[HOURS_END] = ':';
    put_small(year_end + MINUTES_END, shown_whole(shown.minutes));
    return length;
}

void write_lunar_cell(Console& console, EventKind kind, const CalendarDate& date) {
    char* const out = console.plain_room(LUNAR_CELL_WIDTH + MAX_YEAR_EXCESS);
    console.commit_plain(put_lunar_cell(out, kind, date));
}

void write_seasonal_cell(Console& console, EventKind kind, const CalendarDate& date,
                         double hours, double minutes) {
    char* const out = console.plain_room(SEASONAL_CELL_WIDTH + MAX_YEAR_EXCESS);
    console.commit_plain(put_seasonal_cell(out, kind, date, hours, minutes));
}

void write_event_cell(Console& console, EventKind kind, const CalendarDate& date,
                      const EventTime& time) {
    if (is_lunar(kind)) {
        write_lunar_cell(console, kind, date);
    } else {
        write_seasonal_cell(console, kind, date, time.hours, time.minutes);
    }
}

}  // namespace almanac
