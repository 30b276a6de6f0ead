#include "dialogue/cells.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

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

// Copies count characters to a place they do not overlap: by memcpy at run
// time, which the compiler turns into a few stores for a fixed count.
constexpr void copy_chars(const char* from, std::size_t count, char* to) {
    if (std::is_constant_evaluated()) {
        std::copy_n(from, count, to);
    } else {
        std::memcpy(to, from, count);
    }
}

// Writes a value from 0 to 99 into the two columns before end: day, month,
// hours and minutes.
constexpr void put_small(char* end, std::int32_t value) {
    assert(value >= 0 && value < 100);
    copy_chars(&PADDED_PAIRS[2 * static_cast<std::size_t>(value)], 2, end - 2);
}

// A year's decimal text, "-" before a negative one, right-aligned in the
// room of the widest year with blanks before it.
struct YearText {
    std::array<char, YEAR_WIDTH + MAX_YEAR_EXCESS> padded;
    std::size_t length;  // of the text without the blanks
};

// Returns the decimal text of the year; unsigned negation keeps the
// magnitude of -2147483648.
constexpr YearText year_text(std::int32_t year) {
    std::uint32_t rest =
        year < 0 ? 0U - static_cast<std::uint32_t>(year) : static_cast<std::uint32_t>(year);
    YearText text{{}, 0};
    std::fill(text.padded.begin(), text.padded.end(), ' ');
    auto put = [&text](char c) { text.padded[text.padded.size() - ++text.length] = c; };
    // Two digits a step, the last one or two on their own.
    for (; rest >= 100; rest /= 100) {
        const std::size_t pair = 2 * static_cast<std::size_t>(rest % 100);
        put(DIGIT_PAIRS[pair + 1]);
        put(DIGIT_PAIRS[pair]);
    }
    if (rest >= 10) {
        const std::size_t pair = 2 * static_cast<std::size_t>(rest);
        put(DIGIT_PAIRS[pair + 1]);
        put(DIGIT_PAIRS[pair]);
    } else {
        put(static_cast<char>('0' + rest));
    }
    if (year < 0) put('-');
    return text;
}

// Returns the columns by which the year's text is wider than its field.
constexpr std::size_t year_excess(const YearText& year) {
    return year.length > YEAR_WIDTH ? year.length - YEAR_WIDTH : 0;
}

static_assert(year_excess(year_text(-9999)) == 0 && year_excess(year_text(99999)) == 0);
static_assert(year_excess(year_text(100000)) == 1 && year_excess(year_text(-10000)) == 1);
static_assert(year_excess(year_text(INT32_MIN)) == MAX_YEAR_EXCESS);

using Line = YearCells::Line;

// Copies the first `length` characters of a line, a cell of WIDTH widened
// by its year's excess, to out in two copies of fixed sizes: the width,
// then the last TAIL characters, which take in any excess and otherwise
// write again what the first copy wrote. So no cell costs more than
// another, and nothing is written past its end.
template <std::size_t WIDTH>
constexpr void copy_cell(char* out, const Line& line, std::size_t length) {
    constexpr std::size_t TAIL = 8;
    static_assert(MAX_YEAR_EXCESS <= TAIL && TAIL <= WIDTH);
    copy_chars(line.data(), WIDTH, out);
    copy_chars(line.data() + (length - TAIL), TAIL, out + (length - TAIL));
}

// The columns of a date text in a cell: it ends where the month's field
// does, and begins in the blanks that end each lunar label.
constexpr std::size_t DATE_TEXT_AT = MONTH_END - std::tuple_size_v<DateText>;
// A seasonal label may end in one blank only: a seasonal cell takes the
// day and month without the blanks before them.
constexpr std::size_t DATE_TEXT_BLANKS = DAY_END - DAY_WIDTH - DATE_TEXT_AT;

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

// Each kind's line before a year goes in: its label, and blanks to the end.
// Every label ends in a blank, which the blanks before a year may cover.
constexpr auto LABELLED_LINES = [] {
    std::array<Line, 6> lines{};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view label = label_of(static_cast<EventKind>(k));
        std::fill(lines[k].begin(), lines[k].end(), ' ');
        std::copy_n(label.begin(), LABEL_WIDTH, lines[k].begin());
    }
    return lines;
}();
static_assert([] {
    for (std::size_t k = 0; k < 6; ++k) {
        if (label_of(static_cast<EventKind>(k)).size() != LABEL_WIDTH ||
            label_of(static_cast<EventKind>(k)).back() != ' ') {
            return false;
        }
    }
    return true;
}());

// Lays out the line every cell of the kind in the year starts from: the
// label, the year ending at its field's end moved on by the excess, blanks
// to the end of the widest cell and, for a season, the colon of the time.
constexpr void lay_out_line(Line& line, EventKind kind, const YearText& year) {
    // The year is copied whole with its blanks, a fixed count: they reach
    // back over the day and month, blanks here, and up to the label's
    // last blank.
    constexpr std::size_t padded_length = std::tuple_size_v<decltype(YearText::padded)>;
    static_assert(padded_length <= YEAR_END && YEAR_END - padded_length + 1 >= LABEL_WIDTH);
    line = LABELLED_LINES[static_cast<std::size_t>(kind)];
    const std::size_t year_end = YEAR_END + year_excess(year);
    copy_chars(year.padded.data(), padded_length, line.data() + (year_end - padded_length));
    if (!is_lunar(kind)) line[year_end + HOURS_END] = ':';
}

// The two columns a cell starts in while no year is wider than its field:
// the first, and the one after a lunar cell.
constexpr int HALF_LINE = Console::SCREEN_WIDTH - static_cast<int>(LUNAR_CELL_WIDTH);
static_assert(SEASONAL_CELL_WIDTH == 2 * LUNAR_CELL_WIDTH &&
              SEASONAL_CELL_WIDTH == static_cast<std::size_t>(Console::SCREEN_WIDTH));

// The year's field and the three blanks after it, which no cell's fixed
// text takes: a year that fits its field goes into a cell as one piece.
using YearColumns = std::array<char, 8>;
constexpr std::size_t YEAR_AT = YEAR_END - YEAR_WIDTH;

// The cell of a kind, its year's field blank, as the console places it in
// one of the two columns: with its line break where the screen needs one.
// Copied in whole 16-byte pieces: PLACED_COPY characters, of which the
// first `length` are the cell's.
// 128 bytes in all on every target, a power of two, for the lookup of a
// line.
struct PlacedLine {
    std::array<char, 128 - sizeof(Console::Placed)> text;
    Console::Placed placed;  // from the start of the cell
};
static_assert(sizeof(PlacedLine) == 128);

template <std::size_t WIDTH>
constexpr std::size_t PLACED_COPY = WIDTH + 8;
static_assert(PLACED_COPY<LUNAR_CELL_WIDTH> % 16 == 0 && PLACED_COPY<SEASONAL_CELL_WIDTH> % 8 == 0);
static_assert(PLACED_COPY<SEASONAL_CELL_WIDTH> <= std::tuple_size_v<decltype(PlacedLine::text)>);

// Where the text of a cell of WIDTH ends, its year excess columns wide
// beyond its field: after the year, or a season's time. Blanks follow.
template <std::size_t WIDTH>
constexpr std::size_t text_end(std::size_t excess) {
    return YEAR_END + excess + (WIDTH == LUNAR_CELL_WIDTH ? 0 : MINUTES_END);
}

// The most that the write of one cell of WIDTH stores from the output's
// end on: the whole pieces of a placed line's copy, which take in the
// widest year's cell and its line breaks, or the text moved on by a
// break.
template <std::size_t WIDTH>
constexpr std::size_t CELL_ROOM = std::max(PLACED_COPY<WIDTH>, text_end<WIDTH>(MAX_YEAR_EXCESS) +
                                                                   PlainWriter::MOVED_TEXT + 1);
static_assert(CELL_ROOM<LUNAR_CELL_WIDTH> >= LUNAR_CELL_WIDTH + MAX_YEAR_EXCESS + 2 &&
              CELL_ROOM<SEASONAL_CELL_WIDTH> >= SEASONAL_CELL_WIDTH + MAX_YEAR_EXCESS + 2);
static_assert(text_end<SEASONAL_CELL_WIDTH>(MAX_YEAR_EXCESS) <= PlainWriter::MOVED_TEXT);
// The same for a whole year's cells: each starts where the one before
// ended, no further on than the room that one took.
constexpr std::size_t YEAR_ROOM = MAX_MOONS_PER_YEAR * CELL_ROOM<LUNAR_CELL_WIDTH> +
                                  MAX_SEASONS_PER_YEAR * CELL_ROOM<SEASONAL_CELL_WIDTH>;
static_assert(YEAR_ROOM <= Console::MIN_OUTPUT, "every console's output takes a year's cells");

constexpr PlacedLine placed_line(EventKind kind, int column) {
    const bool seasonal = !is_lunar(kind);
    const std::size_t width = seasonal ? SEASONAL_CELL_WIDTH : LUNAR_CELL_WIDTH;
    YearText blank_year{{}, 0};
    std::fill(blank_year.padded.begin(), blank_year.padded.end(), ' ');
    Line line{};
    lay_out_line(line, kind, blank_year);
    PlacedLine placed{};
    std::fill(placed.text.begin(), placed.text.end(), ' ');
    std::copy_n(line.begin(), width, placed.text.begin());
    placed.placed = Console::placed_run(placed.text.data(), 0, column, width);
    return placed;
}

// By EventKind, then by the column the cell starts in: the first or
// HALF_LINE.
constexpr auto PLACED_LINES = [] {
    std::array<std::array<PlacedLine, 2>, 6> lines{};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        lines[k][0] = placed_line(static_cast<EventKind>(k), 0);
        lines[k][1] = placed_line(static_cast<EventKind>(k), HALF_LINE);
    }
    return lines;
}();

static_assert(PLACED_LINES[0][0].placed.length == LUNAR_CELL_WIDTH &&
              PLACED_LINES[0][0].placed.column == HALF_LINE);
static_assert(PLACED_LINES[1][1].placed.length == LUNAR_CELL_WIDTH + 1 &&
              PLACED_LINES[1][1].placed.column == 0 && PLACED_LINES[1][1].text[40] == '\n');
static_assert(PLACED_LINES[2][1].placed.length == SEASONAL_CELL_WIDTH + 1 &&
              PLACED_LINES[2][1].placed.column == HALF_LINE && PLACED_LINES[2][1].text[40] == '\n');
static_assert(PLACED_LINES[5][0].placed.length == SEASONAL_CELL_WIDTH + 1 &&
              PLACED_LINES[5][0].placed.column == 0 && PLACED_LINES[5][0].text[80] == '\n');

// Puts a date's text into a cell of WIDTH at out: as one piece into a
// lunar cell, without the blanks before it into a seasonal one.
template <std::size_t WIDTH>
constexpr void put_date(char* out, const DateText& date) {
    if constexpr (WIDTH == LUNAR_CELL_WIDTH) {
        copy_chars(date.data(), date.size(), out + DATE_TEXT_AT);
    } else {
        copy_chars(date.data() + DATE_TEXT_BLANKS, date.size() - DATE_TEXT_BLANKS,
                   out + DATE_TEXT_AT + DATE_TEXT_BLANKS);
    }
}

// Puts an event time (whole hours 0 to 24, unrounded minutes) into a
// seasonal cell whose year ends at year_end, as the clock shows it.
void put_time(char* year_end, double hours, double minutes) {
    const ClockTime shown = clock_time(hours, minutes);
    put_small(year_end + HOURS_END, shown.hours);
    put_small(year_end + MINUTES_END, shown.minutes);
}

constexpr DateText date_text_of(std::int32_t day, std::int32_t month) {
    DateText text{};
    std::fill(text.begin(), text.end(), ' ');
    put_small(text.data() + (DAY_END - DATE_TEXT_AT), day);
    put_small(text.data() + (MONTH_END - DATE_TEXT_AT), month);
    return text;
}

// The date texts of every day of a year of each numbering, by the days
// after 1 January.
using DateTexts = std::array<DateText, 366>;
constexpr DateTexts date_texts(DayNumbering numbering) {
    const std::int32_t year = year_numbered(numbering);
    const YearDates dates(year);
    DateTexts texts{};
    std::int32_t days = 0;
    for (std::int32_t month = 1; month <= 12; ++month) days += days_in_month(month, year);
    if (numbering == DayNumbering::reform) days -= 10;
    for (std::int32_t day = 0; day < days; ++day) {
        const CalendarDate date = dates.date_at(day);
        texts[static_cast<std::size_t>(day)] = date_text_of(date.day, date.month);
    }
    return texts;
}

constexpr std::array<DateTexts, 3> DATE_TEXTS = {date_texts(DayNumbering::common),
                                                 date_texts(DayNumbering::leap),
                                                 date_texts(DayNumbering::reform)};

static_assert(std::string_view(DATE_TEXTS[1][59].data(), 8) == "   29  2");
static_assert(std::string_view(DATE_TEXTS[0][59].data(), 8) == "    1  3");
static_assert(std::string_view(DATE_TEXTS[2][277].data(), 8) == "   15 10");

// The widest year's line, for a check in the build.
static_assert([] {
    Line line{};
    lay_out_line(line, EventKind::new_moon, year_text(INT32_MIN));
    return std::string_view(line.data(), LUNAR_CELL_WIDTH + MAX_YEAR_EXCESS) ==
           "new moon at           -2147483648             ";
}());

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

// A year that fits its field goes into each cell as one piece; the lines
// of a wider one are laid out, each where it stays.
YearCells::YearCells(std::int32_t year)
    : excess_(0), year_{}, dates_(DATE_TEXTS[static_cast<std::size_t>(day_numbering(year))].data()) {
    const YearText text = year_text(year);
    excess_ = year_excess(text);
    std::fill(year_.begin(), year_.end(), ' ');
    copy_chars(text.padded.data() + (text.padded.size() - YEAR_WIDTH), YEAR_WIDTH, year_.data());
    if (excess_ == 0) return;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        lay_out_line(lines_[k], static_cast<EventKind>(k), text);
    }
}

template <std::size_t WIDTH>
std::size_t YearCells::put_cell(char* out, EventKind kind, const DateText& date) const {
    const auto k = static_cast<std::size_t>(kind);
    const std::size_t length = WIDTH + excess_;
    if (excess_ == 0) {
        copy_chars(PLACED_LINES[k][0].text.data(), WIDTH, out);
        copy_chars(year_.data(), year_.size(), out + YEAR_AT);
    } else {
        copy_cell<WIDTH>(out, lines_[k], length);
    }
    put_date<WIDTH>(out, date);
    return length;
}

std::size_t YearCells::put_lunar(char* out, EventKind kind, const DateText& date) const {
    return put_cell<LUNAR_CELL_WIDTH>(out, kind, date);
}

std::size_t YearCells::put_seasonal(char* out, EventKind kind, const DateText& date,
                                    double hours, double minutes) const {
    const std::size_t length = put_cell<SEASONAL_CELL_WIDTH>(out, kind, date);
    put_time(out + YEAR_END + excess_, hours, minutes);
    return length;
}

template <std::size_t WIDTH>
void YearCells::write_laid_out(PlainWriter& out, EventKind kind, const DateText& date,
                               const EventTime* time) const {
    static_assert(PLACED_COPY<WIDTH> <= std::tuple_size_v<Line>);
    char* const at = out.end();
    copy_chars(lines_[static_cast<std::size_t>(kind)].data(), PLACED_COPY<WIDTH>, at);
    put_date<WIDTH>(at, date);
    if constexpr (WIDTH == SEASONAL_CELL_WIDTH) {
        put_time(at + YEAR_END + excess_, time->hours, time->minutes);
    }
    out.commit_blank_tailed<WIDTH + MAX_YEAR_EXCESS>(WIDTH + excess_, text_end<WIDTH>(excess_));
}

void YearCells::write_lunar(PlainWriter& out, EventKind kind, const DateText& date) const {
    out.commit(put_lunar(out.end(), kind, date));
}

void YearCells::write_seasonal(PlainWriter& out, EventKind kind, const DateText& date,
                               const EventTime& time) const {
    out.commit(put_seasonal(out.end(), kind, date,
                            time.hours, time.minutes));
}

// Every cell of a year that fits its field, started in column 1 or 41,
// starts in one of those two: each goes out as the console places it, its
// line breaks in place, copied whole from its placed line.
void YearCells::write(Console& console, const YearEvents& found) const {
    PlainWriter out(console, YEAR_ROOM);
    if (excess_ != 0) {
        found.in_calendar_order(
            [&](EventKind kind, DayOfYear day) {
                write_laid_out<LUNAR_CELL_WIDTH>(out, kind, date_of(day), nullptr);
            },
            [&](const SeasonalEvent& event) {
                write_laid_out<SEASONAL_CELL_WIDTH>(out, event.kind, date_of(event.day),
                                                    &event.time);
            });
        return;
    }
    // The report begins on a line of its own, after the empty line under
    // the entry.
    assert(out.column() == 0 || out.column() == HALF_LINE);
    // The placed lines by EventKind and column, as one row: a kind's two
    // lines side by side. The moons' kinds alternate, and so do the columns
    // they start in, a season keeping the column it starts in: so each
    // moon's line is the one before it with both the kind and the column
    // changed, whatever seasons come between.
    const PlacedLine* const lines = PLACED_LINES[0].data();
    constexpr auto line_index = [](EventKind kind, bool in_second_column) {
        return 2 * static_cast<std::size_t>(kind) + static_cast<std::size_t>(in_second_column);
    };
    static_assert(line_index(EventKind::full_moon, false) == 0 &&
                  line_index(EventKind::new_moon, true) == 3);
    std::size_t next_moon = line_index(found.first_moon, out.column() != 0);
    // Locals, which the compiler keeps in registers: it must assume that
    // the text stored into the output could change the members.
    const YearColumns year = year_;
    const DateText* const dates = dates_;
    found.in_calendar_order(
        [&]([[maybe_unused]] EventKind kind, DayOfYear day) {
            assert(next_moon == line_index(kind, out.column() != 0));
            char* const at = out.end();
            const PlacedLine& line = lines[next_moon];
            next_moon ^= line_index(EventKind::new_moon, true);
            copy_chars(line.text.data(), PLACED_COPY<LUNAR_CELL_WIDTH>, at);
            copy_chars(year.data(), year.size(), at + YEAR_AT);
            put_date<LUNAR_CELL_WIDTH>(at, dates[day]);
            out.commit_placed(line.placed);
        },
        [&](const SeasonalEvent& event) {
            char* const at = out.end();
            const PlacedLine& line = lines[line_index(event.kind, (next_moon & 1) != 0)];
            copy_chars(line.text.data(), PLACED_COPY<SEASONAL_CELL_WIDTH>, at);
            copy_chars(year.data(), year.size(), at + YEAR_AT);
            put_date<SEASONAL_CELL_WIDTH>(at, dates[event.day]);
            put_time(at + YEAR_END, event.time.hours, event.time.minutes);
            out.commit_placed(line.placed);
        });
}

std::size_t put_lunar_cell(char* out, EventKind kind, const CalendarDate& date) {
    return YearCells(date.year).put_lunar(out, kind, date_text_of(date.day, date.month));
}

std::size_t put_seasonal_cell(char* out, EventKind kind, const CalendarDate& date, double hours,
                              double minutes) {
    return YearCells(date.year).put_seasonal(out, kind, date_text_of(date.day, date.month), hours,
                                             minutes);
}

void write_lunar_cell(Console& console, EventKind kind, const CalendarDate& date) {
    PlainWriter out(console, CELL_ROOM<SEASONAL_CELL_WIDTH>);
    YearCells(date.year).write_lunar(out, kind, date_text_of(date.day, date.month));
}

void write_seasonal_cell(Console& console, EventKind kind, const CalendarDate& date,
                         double hours, double minutes) {
    PlainWriter out(console, CELL_ROOM<SEASONAL_CELL_WIDTH>);
    YearCells(date.year).write_seasonal(out, kind, date_text_of(date.day, date.month),
                                        {hours, minutes});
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
