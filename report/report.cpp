#include "report/report.hpp"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <span>

#include "console/console.hpp"
#include "cycles/lunar.hpp"

namespace almanac {
namespace {

// A cell's columns, counted from 0: the label, the day, month and year
// fields and, in a seasonal cell, the hours, a colon and the minutes; blanks
// fill the rest. Each number ends at its field's last column.
constexpr std::size_t LABEL_WIDTH = 17;
constexpr std::size_t DAY_END = LABEL_WIDTH + 2;
constexpr std::size_t MONTH_END = DAY_END + 3;
constexpr std::size_t YEAR_WIDTH = 5;
constexpr std::size_t YEAR_END = MONTH_END + YEAR_WIDTH;
// From the year's end, which a year wider than its field moves on.
constexpr std::size_t HOURS_END = 4;
constexpr std::size_t MINUTES_END = HOURS_END + 1 + 2;

static_assert(LABEL_WIDTH + YearCells::DateText{}.size() == MONTH_END,
              "the date text fills the day and month fields");
static_assert(YEAR_END + 13 == LUNAR_CELL_WIDTH, "13 blanks end a lunar cell");
static_assert(YEAR_END + MINUTES_END + 46 == SEASONAL_CELL_WIDTH, "46 blanks end a seasonal cell");

constexpr std::string_view label_of(EventKind kind) {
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

// The two columns of each value from 0 to 99.
constexpr auto TWO_COLUMNS = [] {
    std::array<std::array<char, 2>, 100> columns{};
    for (std::size_t value = 0; value < columns.size(); ++value) {
        columns[value] = YearCells::two_columns(static_cast<std::int32_t>(value));
    }
    return columns;
}();

// Writes a value from 0 to 99 into the two columns before end: the hours
// and the minutes.
void put_small(char* end, std::int32_t value) {
    assert(value >= 0 && value < 100);
    const auto& columns = TWO_COLUMNS[static_cast<std::size_t>(value)];
    std::copy(columns.begin(), columns.end(), end - 2);
}

// The date text of each day of a year of each numbering, by the days after
// 1 January (year 0, numbered as year 1, has no event on its day 59, both
// its 29 February and its 1 March).
constexpr auto DATES_OF_DAYS = [] {
    std::array<std::array<YearCells::DateText, 366>, 3> dates{};
    for (const DayNumbering numbering : {DayNumbering::common, DayNumbering::leap, DayNumbering::reform}) {
        const YearDates year(year_numbered(numbering));
        for (DayNumber day = 0; day < days_numbered(numbering); ++day) {
            const CalendarDate date = year.date_at(day);
            dates[static_cast<std::size_t>(numbering)][static_cast<std::size_t>(day)] =
                YearCells::date_text(date.day, date.month);
        }
    }
    return dates;
}();

// Each kind's line before its year is put in: its label and blanks.
constexpr auto BLANK_LINES = [] {
    std::array<std::array<char, SEASONAL_CELL_WIDTH + MAX_YEAR_EXCESS>, 6> lines{};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        lines[k].fill(' ');
        label_of(static_cast<EventKind>(k)).copy(lines[k].data(), LABEL_WIDTH);
    }
    return lines;
}();

// The year's field and the blanks after it, as wide as the widest year: its
// decimal text, "-" before a negative one, ends at the field's last column
// moved on by the excess. Unsigned negation keeps the magnitude of -2147483648.
struct YearField {
    std::array<char, YEAR_WIDTH + MAX_YEAR_EXCESS> text;
    std::size_t excess;
};
YearField year_field(std::int32_t year) {
    std::array<char, YEAR_WIDTH + MAX_YEAR_EXCESS> digits;
    std::uint32_t rest = year < 0 ? 0U - static_cast<std::uint32_t>(year) : static_cast<std::uint32_t>(year);
    std::size_t begin = digits.size();
    do {
        digits[--begin] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (year < 0) digits[--begin] = '-';
    const std::size_t length = digits.size() - begin;
    YearField field{};
    field.text.fill(' ');
    field.excess = length > YEAR_WIDTH ? length - YEAR_WIDTH : 0;
    std::copy(digits.begin() + static_cast<std::ptrdiff_t>(begin), digits.end(),
              field.text.begin() + static_cast<std::ptrdiff_t>(YEAR_WIDTH + field.excess - length));
    return field;
}

}  // namespace

std::string_view event_label(EventKind kind) { return label_of(kind); }

// In whole numbers once the minutes are rounded: the hours are whole
// already.
ClockTime clock_time(double hours, double minutes) {
    constexpr std::int32_t minutes_per_hour = 60;
    constexpr std::int32_t end_of_day = 24;
    assert(hours >= 0 && hours <= end_of_day && hours == std::trunc(hours));
    if (minutes < 0) return {0, 0};
    ClockTime time{static_cast<std::int32_t>(hours),
                   static_cast<std::int32_t>(round_half_away(minutes))};
    if (time.minutes >= minutes_per_hour) {
        time.hours += 1;
        time.minutes = 0;
    }
    if (time.hours > end_of_day || (time.hours == end_of_day && time.minutes > 0)) {
        return {end_of_day, 0};
    }
    return time;
}

YearCells::YearCells(std::int32_t year) : lines_(BLANK_LINES) {
    const YearField field = year_field(year);
    excess_ = field.excess;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        std::copy(field.text.begin(), field.text.end(), lines_[k].begin() + (YEAR_END - YEAR_WIDTH));
        if (!is_lunar(static_cast<EventKind>(k))) lines_[k][YEAR_END + excess_ + HOURS_END] = ':';
    }
}

char* YearCells::dated(EventKind kind, const DateText& date) {
    char* const line = lines_[static_cast<std::size_t>(kind)].data();
    std::copy(date.begin(), date.end(), line + LABEL_WIDTH);
    return line;
}

std::string_view YearCells::lunar(EventKind kind, const DateText& date) {
    return {dated(kind, date), LUNAR_CELL_WIDTH + excess_};
}

std::string_view YearCells::seasonal(EventKind kind, const DateText& date, const EventTime& time) {
    char* const line = dated(kind, date);
    const ClockTime shown = clock_time(time.hours, time.minutes);
    put_small(line + YEAR_END + excess_ + HOURS_END, shown.hours);
    put_small(line + YEAR_END + excess_ + MINUTES_END, shown.minutes);
    return {line, SEASONAL_CELL_WIDTH + excess_};
}

void write_lunar_cell(Console& console, EventKind kind, const CalendarDate& date) {
    console.write_plain(YearCells(date.year).lunar(kind, YearCells::date_text(date.day, date.month)));
}

void write_seasonal_cell(Console& console, EventKind kind, const CalendarDate& date,
                         double hours, double minutes) {
    console.write_plain(
        YearCells(date.year).seasonal(kind, YearCells::date_text(date.day, date.month), {hours, minutes}));
}

void report_day(Console& console, const CalendarDate& date, const SeasonalYear& season) {
    for (const EventKind kind : LUNAR_EVENTS) {
        if (test_lunar_event(kind, date)) write_lunar_cell(console, kind, date);
    }
    for (const EventKind kind : SEASONAL_EVENTS) {
        if (const auto time = test_seasonal_event(kind, date, season.of(kind))) {
            write_seasonal_cell(console, kind, date, time->hours, time->minutes);
        }
    }
}

void report_year(Console& console, std::int32_t year) {
    write_year_cells(console, year, find_year_events(year));
}

// The moons and the seasons merged by day; on one day the moons come first,
// as their kinds do.
void write_year_cells(Console& console, std::int32_t year, const YearEvents& found) {
    YearCells cells(year);
    const auto& dates = DATES_OF_DAYS[static_cast<std::size_t>(day_numbering(year))];
    const DayOfYear* moon = found.moon_days.data();
    const DayOfYear* const moons_end = moon + found.moon_count;
    EventKind moon_kind = found.first_moon;
    const auto write_moons_until = [&](std::int32_t last_day) {
        for (; moon != moons_end && *moon <= last_day; ++moon) {
            console.write_plain(cells.lunar(moon_kind, dates[*moon]));
            moon_kind = moon_kind == EventKind::full_moon ? EventKind::new_moon : EventKind::full_moon;
        }
    };
    for (const SeasonalEvent& season : std::span(found.seasons.data(), found.season_count)) {
        write_moons_until(season.day);
        console.write_plain(cells.seasonal(season.kind, dates[season.day], season.time));
    }
    write_moons_until(INT32_MAX);
}

}  // namespace almanac
