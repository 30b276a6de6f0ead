#include "dialogue/cells.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <optional>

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

constexpr std::string_view DIGIT_PAIRS =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes a value from 0 to 99 so that its last digit stands just before end:
// day, month, hours and minutes.
void put_small(char* end, std::int64_t value) {
    const auto pair = static_cast<std::size_t>(2 * value);
    end[-1] = DIGIT_PAIRS[pair + 1];
    if (value >= 10) end[-2] = DIGIT_PAIRS[pair];
}

// Writes the value in decimal so that its last digit stands just before
// end, two digits at a time; returns where its text begins.
char* put_right_aligned(char* end, std::int64_t value) {
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                              : static_cast<std::uint64_t>(value);
    const auto put_digits = [&end](auto rest) {
        while (rest >= 10) {
            const auto pair = static_cast<std::size_t>(2 * (rest % 100));
            end -= 2;
            end[0] = DIGIT_PAIRS[pair];
            end[1] = DIGIT_PAIRS[pair + 1];
            rest /= 100;
        }
        if (rest > 0) *--end = static_cast<char>('0' + rest);
    };
    // Every field but a huge real fits 32 bits, whose division is cheaper.
    if (magnitude <= UINT32_MAX) {
        put_digits(static_cast<std::uint32_t>(magnitude));
    } else {
        put_digits(magnitude);
    }
    if (value == 0) *--end = '0';
    if (value < 0) *--end = '-';
    return end;
}

// Writes the digits of a whole, finite value of at least 2^53 exactly, so
// that the last stands just before end; returns where they begin. Its
// significand is shifted into a big integer of 32-bit limbs, which is then
// divided down by 10^9.
char* put_huge_whole(char* end, double whole) {
    int exponent = 0;
    const double fraction = std::frexp(whole, &exponent);  // whole = fraction * 2^exponent
    constexpr int significand_bits = 53;
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, significand_bits));
    const auto shift = static_cast<std::size_t>(exponent - significand_bits);

    std::array<std::uint32_t, 34> limbs{};  // up to 2^1088, above every double
    const std::size_t words = shift / 32;
    const std::size_t bits = shift % 32;
    // The significand's 53 bits, shifted up by bits, span three limbs.
    const std::uint64_t low = (significand & 0xFFFFFFFFU) << bits;
    const std::uint64_t high = (significand >> 32) << bits;
    limbs[words] = static_cast<std::uint32_t>(low);
    const std::uint64_t middle = (low >> 32) + (high & 0xFFFFFFFFU);
    limbs[words + 1] = static_cast<std::uint32_t>(middle);
    limbs[words + 2] = static_cast<std::uint32_t>((high >> 32) + (middle >> 32));
    std::size_t count = words + 3;
    while (count > 0 && limbs[count - 1] == 0) --count;

    constexpr std::uint32_t chunk = 1000000000;  // nine digits at a time
    while (count > 0) {
        std::uint64_t remainder = 0;
        for (std::size_t i = count; i-- > 0;) {
            const std::uint64_t part = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<std::uint32_t>(part / chunk);
            remainder = part % chunk;
        }
        while (count > 0 && limbs[count - 1] == 0) --count;
        for (int digit = 0; digit < 9 && (count > 0 || remainder > 0); ++digit) {
            *--end = static_cast<char>('0' + remainder % 10);
            remainder /= 10;
        }
    }
    return end;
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
    const std::size_t count = std::min(text.size(), chars_.size() - length_);
    std::memcpy(chars_.data() + length_, text.data(), count);
    length_ += count;
}

char* CellText::append_blanks(std::size_t count) {
    char* const blanks = chars_.data() + length_;
    count = std::min(count, chars_.size() - length_);
    std::memset(blanks, ' ', count);
    length_ += count;
    return blanks;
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
    std::array<char, 24> digits;  // only what is written is read
    char* const end = digits.data() + digits.size();
    append_right_aligned(cell, {put_right_aligned(end, value), end}, width);
}

void append_real_field(CellText& cell, double value, std::size_t width) {
    const double rounded = value == 0 ? 0.0 : round_magnitude(std::fabs(value));
    std::array<char, 400> text;  // only what is written below is read
    char* const end = text.data() + text.size();
    char* start = nullptr;
    constexpr double exact_integers = 9007199254740992.0;  // 2^53
    if (rounded < exact_integers) {
        start = put_right_aligned(end, static_cast<std::int64_t>(rounded));
    } else if (std::isfinite(rounded)) {
        start = put_huge_whole(end, rounded);
    } else {
        const std::string_view name = std::isnan(rounded) ? "nan" : "inf";
        start = end - name.size();
        std::memcpy(start, name.data(), name.size());
    }
    if (value < 0) *--start = '-';
    append_right_aligned(cell, {start, end}, width);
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

namespace {

// The usual cell, every number within its field: a line of blanks with the
// label and the numbers written into it at their fixed columns.
constexpr std::size_t LABEL_WIDTH = 17;
constexpr std::size_t DAY_END = LABEL_WIDTH + DAY_WIDTH;
constexpr std::size_t MONTH_END = DAY_END + MONTH_WIDTH;
constexpr std::size_t YEAR_END = MONTH_END + YEAR_WIDTH;
constexpr std::size_t HOURS_END = YEAR_END + HOURS_WIDTH;
constexpr std::size_t MINUTES_END = HOURS_END + 1 + MINUTES_WIDTH;
constexpr std::size_t LUNAR_WIDTH = YEAR_END + LUNAR_TRAILING_BLANKS;
constexpr std::size_t SEASONAL_WIDTH = MINUTES_END + SEASONAL_TRAILING_BLANKS;

// The whole number a real field shows, when it is one from 0 to 99: the
// hours and minutes of a clock time.
std::optional<std::int64_t> small_whole(double value) {
    if (value < 0) return std::nullopt;
    const double rounded = round_magnitude(value);
    if (rounded >= 100) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

// The columns by which a year wider than its field shifts the rest of the
// cell: its text, "-" included, beyond five characters.
std::size_t year_excess(std::int32_t year) {
    if (year >= -9999 && year <= 99999) return 0;  // the five columns hold it
    // Digits of the magnitude from its bit width: 1233 / 4096 is just above
    // log10(2), so the estimate is the count or one short of it.
    constexpr std::array<std::uint64_t, 11> powers_of_ten = {
        1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};
    const auto magnitude = static_cast<std::uint64_t>(std::abs(std::int64_t{year}));
    const auto estimate = static_cast<std::size_t>((std::bit_width(magnitude) * 1233) >> 12);
    const std::size_t digits = estimate + (magnitude >= powers_of_ten[estimate] ? 1 : 0);
    return digits + (year < 0 ? 1 : 0) - YEAR_WIDTH;
}

bool day_and_month_fit(const CalendarDate& date) {
    return date.day >= 0 && date.day < 100 && date.month >= 0 && date.month < 100;
}

// A cell whose day and month fit their fields: the label and the date
// written into a line of blanks of the given width, which a year wider than
// its field widens by its excess. Returns where the year ends.
template <std::size_t WIDTH>
char* put_dated_line(CellText& cell, EventKind kind, const CalendarDate& date) {
    const std::size_t excess = year_excess(date.year);
    // A fixed count of blanks is a few vector stores; the excess, rarely
    // there, is added apart.
    char* const line = cell.append_blanks<WIDTH>();
    if (excess > 0) cell.append_blanks(excess);
    std::memcpy(line, event_label(kind).data(), LABEL_WIDTH);  // every label has that width
    put_small(line + DAY_END, date.day);
    put_small(line + MONTH_END, date.month);
    char* const year_end = line + YEAR_END + excess;
    put_right_aligned(year_end, date.year);
    return year_end;
}

}  // namespace

CellText lunar_cell(EventKind kind, const CalendarDate& date) {
    CellText cell;
    if (day_and_month_fit(date)) {
        put_dated_line<LUNAR_WIDTH>(cell, kind, date);
        return cell;
    }
    append_date_fields(cell, kind, date);
    cell.append_blanks(LUNAR_TRAILING_BLANKS);
    return cell;
}

CellText seasonal_cell(EventKind kind, const CalendarDate& date, double hours, double minutes) {
    const ClockTime shown = clock_time(hours, minutes);
    CellText cell;
    const auto whole_hours = small_whole(shown.hours);
    const auto whole_minutes = small_whole(shown.minutes);
    if (day_and_month_fit(date) && whole_hours && whole_minutes) {
        char* const year_end = put_dated_line<SEASONAL_WIDTH>(cell, kind, date);
        constexpr std::size_t hours_end = HOURS_END - YEAR_END;
        put_small(year_end + hours_end, *whole_hours);
        year_end[hours_end] = ':';
        put_small(year_end + (MINUTES_END - YEAR_END), *whole_minutes);
        return cell;
    }
    append_date_fields(cell, kind, date);
    append_real_field(cell, shown.hours, HOURS_WIDTH);
    cell.append(":");
    append_real_field(cell, shown.minutes, MINUTES_WIDTH);
    cell.append_blanks(SEASONAL_TRAILING_BLANKS);
    return cell;
}

void write_lunar_cell(Console& console, EventKind kind, const CalendarDate& date) {
    console.write_plain(lunar_cell(kind, date).view());
}

void write_seasonal_cell(Console& console, EventKind kind, const CalendarDate& date,
                         double hours, double minutes) {
    console.write_plain(seasonal_cell(kind, date, hours, minutes).view());
}

}  // namespace almanac
