#include "dialogue/cells.hpp"

#include <charconv>
#include <cmath>

#include "console/console.hpp"

namespace almanac {
namespace {

constexpr std::size_t LUNAR_TRAILING_BLANKS = 13;
constexpr std::size_t SEASONAL_TRAILING_BLANKS = 46;
constexpr std::size_t DAY_WIDTH = 2;
constexpr std::size_t MONTH_WIDTH = 3;
constexpr std::size_t YEAR_WIDTH = 5;
constexpr std::size_t HOURS_WIDTH = 4;
constexpr std::size_t MINUTES_WIDTH = 2;

void append_right_aligned(CellText& cell, std::string_view text, std::size_t width) {
    if (text.size() < width) cell.append_blanks(width - text.size());
    cell.append(text);
}

// The magnitude's whole part, raised by one when its first decimal is 5 or
// more. m - trunc(m) is exact, so no value just below a half rounds up.
double round_magnitude(double magnitude) {
    const double whole = std::trunc(magnitude);
    return magnitude - whole >= 0.5 ? whole + 1 : whole;
}

double round_half_away(double value) {
    const double rounded = round_magnitude(std::fabs(value));
    return value < 0 ? -rounded : rounded;
}

void append_date_fields(CellText& cell, EventKind kind, const CalendarDate& date) {
    cell.append(event_label(kind));
    append_integer_field(cell, date.day, DAY_WIDTH);
    append_integer_field(cell, date.month, MONTH_WIDTH);
    append_integer_field(cell, date.year, YEAR_WIDTH);
}

}  // namespace

void CellText::append(std::string_view text) {
    for (const char c : text) {
        if (length_ < chars_.size()) chars_[length_++] = c;
    }
}

void CellText::append_blanks(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) append(" ");
}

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

void append_integer_field(CellText& cell, std::int64_t value, std::size_t width) {
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    append_right_aligned(cell, {digits.data(), result.ptr}, width);
}

void append_real_field(CellText& cell, double value, std::size_t width) {
    // A whole-valued double prints exactly with no decimals, at any size.
    std::array<char, 400> text{};
    char* end = text.data();
    if (value < 0) *end++ = '-';
    const double rounded = value == 0 ? 0.0 : round_magnitude(std::fabs(value));
    end = std::to_chars(end, text.data() + text.size(), rounded, std::chars_format::fixed, 0).ptr;
    append_right_aligned(cell, {text.data(), end}, width);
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

CellText lunar_cell(EventKind kind, const CalendarDate& date) {
    CellText cell;
    append_date_fields(cell, kind, date);
    cell.append_blanks(LUNAR_TRAILING_BLANKS);
    return cell;
}

CellText seasonal_cell(EventKind kind, const CalendarDate& date, double hours, double minutes) {
    const ClockTime shown = clock_time(hours, minutes);
    CellText cell;
    append_date_fields(cell, kind, date);
    append_real_field(cell, shown.hours, HOURS_WIDTH);
    cell.append(":");
    append_real_field(cell, shown.minutes, MINUTES_WIDTH);
    cell.append_blanks(SEASONAL_TRAILING_BLANKS);
    return cell;
}

void write_lunar_cell(Console& console, EventKind kind, const CalendarDate& date) {
    console.write(lunar_cell(kind, date).view());
}

void write_seasonal_cell(Console& console, EventKind kind, const CalendarDate& date,
                         double hours, double minutes) {
    console.write(seasonal_cell(kind, date, hours, minutes).view());
}

}  // namespace almanac
