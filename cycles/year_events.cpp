#include "cycles/year_events.hpp"

#include <cassert>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include "cycles/lunar.hpp"
#include "cycles/seasons.hpp"

namespace almanac {
namespace {

// Division rounded toward minus infinity, for a positive divisor; C++
// division truncates toward zero, which for a negative dividend is one more.
constexpr std::int64_t floor_div(std::int64_t dividend, std::int64_t divisor) {
    const std::int64_t quotient = dividend / divisor;
    return dividend % divisor < 0 ? quotient - 1 : quotient;
}

static_assert(floor_div(7, 2) == 3 && floor_div(-7, 2) == -4 && floor_div(-6, 2) == -3);

// std::floor, for a real of magnitude under 2^62, exact.
constexpr std::int64_t whole_floor(double x) {
    const auto whole = static_cast<std::int64_t>(x);
    return x < static_cast<double>(whole) ? whole - 1 : whole;
}

static_assert(whole_floor(-2.5) == -3 && whole_floor(2.5) == 2 && whole_floor(-3.0) == -3);

// Returns the year whose last midnight begins the year: the one before, but
// 1 BC (-1) before both year 1 and the phantom year 0; none before the
// smallest year.
std::optional<std::int32_t> preceding_year(std::int32_t year) {
    if (year == INT32_MIN) return std::nullopt;
    if (year == 0 || year == 1) return -1;
    return year - 1;
}

// ---------------------------------------------------------------------------
// Lunar events: the test is exact in integers, so every lunation is accepted
// on exactly one day, which follows from its instant.

// Returns the remainder of floor_div: from 0 up to the divisor.
constexpr std::int64_t floor_mod(std::int64_t dividend, std::int64_t divisor) {
    const std::int64_t remainder = dividend % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

static_assert(floor_mod(7, 2) == 1 && floor_mod(-7, 2) == 1 && floor_mod(-6, 2) == 0);

// One lunation of a kind, placed by the last midnight at or before its
// instant.
struct Lunation {
    DayNumber begun_day;          // the day that begins at that midnight
    std::int64_t since_midnight;  // units of 1e-5 day, below LUNAR_UNITS_PER_DAY

    friend constexpr bool operator==(const Lunation&, const Lunation&) = default;
};

// Returns lunation `cycle` of the reference: it lies ref.offset_units +
// cycle * SYNODIC_MONTH_UNITS after the reference date's noon.
constexpr Lunation lunation(const detail::LunarReference& ref, std::int64_t cycle) {
    using detail::LUNAR_UNITS_PER_DAY;
    const std::int64_t after_midnight =
        ref.offset_units + cycle * detail::SYNODIC_MONTH_UNITS + detail::HALF_DAY_UNITS;
    return {ref.day + floor_div(after_midnight, LUNAR_UNITS_PER_DAY),
            floor_mod(after_midnight, LUNAR_UNITS_PER_DAY)};
}

// Returns the lunation one synodic month after the given one, by adding the
// month's whole days and the rest, and carrying into the next day.
constexpr Lunation next_lunation(Lunation lunation) {
    using detail::LUNAR_UNITS_PER_DAY;
    using detail::SYNODIC_MONTH_UNITS;
    lunation.since_midnight += SYNODIC_MONTH_UNITS % LUNAR_UNITS_PER_DAY;
    const bool carries = lunation.since_midnight >= LUNAR_UNITS_PER_DAY;
    lunation.since_midnight -= carries ? LUNAR_UNITS_PER_DAY : 0;
    lunation.begun_day +=
        SYNODIC_MONTH_UNITS / LUNAR_UNITS_PER_DAY + static_cast<std::int64_t>(carries);
    return lunation;
}

// Each reference lunation lies less than a day after the midnight that
// begins its date: so the lunations before it are those that begin a day
// no later than the reference date.
static_assert(detail::lunar_reference(EventKind::full_moon).offset_units + detail::HALF_DAY_UNITS > 0 &&
              detail::lunar_reference(EventKind::full_moon).offset_units + detail::HALF_DAY_UNITS <
                  detail::LUNAR_UNITS_PER_DAY);
static_assert(detail::lunar_reference(EventKind::new_moon).offset_units + detail::HALF_DAY_UNITS > 0 &&
              detail::lunar_reference(EventKind::new_moon).offset_units + detail::HALF_DAY_UNITS <
                  detail::LUNAR_UNITS_PER_DAY);

// Returns the one day the per-day test accepts the lunation on: the day
// whose noon lies within half a day of its instant. An instant at a midnight
// lies half a day from two noons; the test's remainder keeps the sign of the
// time since the reference lunation, so that the later day takes it from the
// reference lunation on and the earlier day before it.
// The reference day is the reference date's, counted as the lunation's
// days are.
constexpr DayNumber lunation_day(DayNumber reference_day, const Lunation& lunation) {
    if (lunation.since_midnight == 0 && lunation.begun_day <= reference_day) [[unlikely]] {
        return lunation.begun_day - 1;
    }
    return lunation.begun_day;
}

static_assert(lunation_day(detail::lunar_reference(EventKind::full_moon).day,
                           lunation(detail::lunar_reference(EventKind::full_moon), 0)) ==
              detail::lunar_reference(EventKind::full_moon).day);
static_assert(next_lunation(lunation(detail::lunar_reference(EventKind::new_moon), -1)) ==
              lunation(detail::lunar_reference(EventKind::new_moon), 0));

// Returns the kind's first lunation whose day is the given one or later:
// the first whose instant lies at or after that day's midnight, or, before
// the reference lunation, after it (one at the midnight goes to the day
// before). No search: one division by the synodic month.
constexpr Lunation first_lunation_from(EventKind kind, DayNumber day) {
    using detail::LUNAR_UNITS_PER_DAY;
    using detail::SYNODIC_MONTH_UNITS;
    const detail::LunarReference ref = detail::lunar_reference(kind);
    // From the reference lunation to the day's midnight.
    const std::int64_t to_midnight =
        (day - ref.day) * LUNAR_UNITS_PER_DAY - ref.offset_units - detail::HALF_DAY_UNITS;
    std::int64_t cycle = -floor_div(-to_midnight, SYNODIC_MONTH_UNITS);
    if (cycle < 0 && cycle * SYNODIC_MONTH_UNITS == to_midnight) cycle += 1;
    return lunation(ref, cycle);
}

// Lists the full and new moons of the days first to last in calendar order,
// by their days of the year. The two kinds share the synodic month, their
// instants about half a month apart, so that they alternate: each round
// takes one of each, the earlier kind first. Each kind's lunations and
// reference day are counted from the first day, so that a moon's day is
// its day of the year.
void find_lunar_events(DayNumber first, DayNumber last, YearEvents& out) {
    const auto from_first = [first](EventKind kind, DayNumber& reference_day) {
        Lunation lunation = first_lunation_from(kind, first);
        lunation.begun_day -= first;
        reference_day = detail::lunar_reference(kind).day - first;
        return lunation;
    };
    DayNumber full_reference = 0;
    DayNumber new_reference = 0;
    const Lunation full = from_first(EventKind::full_moon, full_reference);
    const Lunation new_moon = from_first(EventKind::new_moon, new_reference);
    const bool new_first =
        lunation_day(new_reference, new_moon) < lunation_day(full_reference, full);
    out.first_moon = new_first ? EventKind::new_moon : EventKind::full_moon;
    Lunation earlier = new_first ? new_moon : full;
    Lunation later = new_first ? full : new_moon;
    const DayNumber earlier_reference = new_first ? new_reference : full_reference;
    const DayNumber later_reference = new_first ? full_reference : new_reference;
    const DayNumber last_day = last - first;

    DayOfYear* listed = out.moon_days.data();
    // Adds the moon's day when it is the last or before, and moves it on to
    // its kind's next; returns whether it was added.
    const auto add_through_last = [&](Lunation& lunation, DayNumber reference_day) {
        const DayNumber day = lunation_day(reference_day, lunation);
        if (day > last_day) return false;
        assert(listed < out.moon_days.data() + MAX_MOONS_PER_YEAR);
        *listed++ = static_cast<DayOfYear>(day);
        lunation = next_lunation(lunation);
        return true;
    };
    while (add_through_last(earlier, earlier_reference) && add_through_last(later, later_reference)) {
    }
    out.moon_count = static_cast<std::uint8_t>(listed - out.moon_days.data());
}

// ---------------------------------------------------------------------------
// Seasonal events.

struct Placement {
    DayNumber day;
    EventTime time;
};

// The per-day test's own rule for an event at a midnight: the day that
// begins then when its noon lies at or after the reference event, else the
// day that ends then.
bool takes_later_day(const detail::SeasonReference& ref, DayNumber later) {
    return static_cast<double>(later - ref.day) - ref.offset >= 0;
}

// Days from the reference date's noon to the instant of the cycle's event.
double instant_of(const detail::SeasonReference& ref, std::int64_t cycle,
                  const SeasonLengths& lengths) {
    return ref.offset + static_cast<double>(cycle) * lengths.mean;
}

// The day whose noon lies nearest the instant.
DayNumber predicted_day(const detail::SeasonReference& ref, double instant) {
    return ref.day + round_half_away(instant);
}

// How far inside its window the predicted day's phase must lie for both
// neighbours to lie outside theirs. A neighbour's phase is the day's moved
// by L / M day, which is 1 within 4e-6; the phases are exact to 1e-3 day
// for every 32-bit year. So a day 0.01 inside its window leaves both
// neighbours 0.49 day outside theirs.
constexpr double CLEAR_OF_THE_EDGE = 0.01;

// Returns the one day the per-day test places the seasonal event near a
// midnight on, under one year's lengths: the predicted day and both
// neighbours are tried.
Placement place_near_midnight(EventKind kind, double instant, DayNumber predicted,
                              const SeasonLengths& lengths) {
    const detail::SeasonReference& ref = detail::season_reference(kind);
    std::optional<Placement> earliest;
    std::optional<Placement> latest;
    for (DayNumber day = predicted - 1; day <= predicted + 1; ++day) {
        if (const auto time = seasonal_event_on(kind, day, lengths)) {
            const Placement accepted{day, *time};
            if (!earliest) earliest = accepted;
            latest = accepted;
        }
    }
    if (earliest) return takes_later_day(ref, latest->day) ? *latest : *earliest;
    // Accepted on neither day around the midnight nearest the instant.
    const DayNumber later = ref.day + whole_floor(instant) + 1;
    if (takes_later_day(ref, later)) return {later, {0, 0}};
    return {later - 1, {24, 0}};
}

// Returns the one day the seasonal event whose instant is given is listed
// on, under one year's lengths: the predicted day when the test clearly
// accepts it there.
inline Placement place_seasonal_event(EventKind kind, double instant,
                                      const SeasonLengths& lengths) {
    const DayNumber predicted = predicted_day(detail::season_reference(kind), instant);
    const double phase = detail::seasonal_phase(kind, predicted, lengths);
    if (within_event_window(phase, lengths.instantaneous, 0.5, CLEAR_OF_THE_EDGE)) {
        return {predicted, event_time(phase, lengths.mean)};
    }
    return place_near_midnight(kind, instant, predicted, lengths);
}

// What the search for one seasonal kind in one year starts from.
struct SeasonalSearch {
    EventKind kind;
    DayNumber first;  // 1 January of the year
    DayNumber last;   // 31 December
    SeasonLengths lengths;
    std::optional<std::int32_t> ending_year;  // whose last midnight begins the year
};

// Adds a season to the year's, in calendar order: after those of its day,
// which are of earlier kinds, since the kinds are found in EventKind order.
void add_season(YearEvents& out, DayNumber day, DayNumber first, EventKind kind,
                const EventTime& time) {
    assert(out.season_count < MAX_SEASONS_PER_YEAR);
    const auto day_of_year = static_cast<DayOfYear>(day - first);
    std::size_t at = out.season_count;
    for (; at > 0 && out.seasons[at - 1].day > day_of_year; --at) out.seasons[at] = out.seasons[at - 1];
    out.seasons[at] = {day_of_year, kind, time};
    ++out.season_count;
}

// Adds the events of one seasonal kind that the year lists.
void find_seasonal_events(const SeasonalSearch& search, YearEvents& out) {
    const auto& [kind, first, last, lengths, ending_year] = search;
    const detail::SeasonReference& ref = detail::season_reference(kind);
    // The cycle whose event lies just before the year's first day but one;
    // predictions grow with the cycle.
    const std::int64_t before_first =
        whole_floor((static_cast<double>(first - 2 - ref.day) - ref.offset) / lengths.mean);
    for (std::int64_t cycle = before_first;; ++cycle) {
        // Placed at most a day from its prediction, so only these can count.
        const double instant = instant_of(ref, cycle, lengths);
        const DayNumber predicted = predicted_day(ref, instant);
        if (predicted > last + 1) break;
        if (predicted < first - 2) continue;
        const Placement placed = place_seasonal_event(kind, instant, lengths);
        if (placed.day < first - 1 || placed.day > last) continue;
        if (placed.day > first || !ending_year) {
            if (placed.day >= first) add_season(out, placed.day, first, kind, placed.time);
            continue;
        }
        // At the year's first midnight the ending year's lengths decide.
        const SeasonLengths ending_lengths = season_lengths(kind, *ending_year);
        const Placement ending =
            place_seasonal_event(kind, instant_of(ref, cycle, ending_lengths), ending_lengths);
        if (ending.day < first) continue;
        add_season(out, first, first, kind, placed.day == first ? placed.time : ending.time);
    }
}

}  // namespace

YearEvents find_year_events(std::int32_t year) {
    const DayNumber first = day_number({1, 1, year});
    const DayNumber last = first + days_numbered(day_numbering(year)) - 1;
    YearEvents events;  // only what the counts say is read
    find_lunar_events(first, last, events);

    events.season_count = 0;
    const SeasonalYear season = seasonal_year(year);
    const std::optional<std::int32_t> ending_year = preceding_year(year);
    for (const EventKind kind : SEASONAL_EVENTS) {
        find_seasonal_events({kind, first, last, season.of(kind), ending_year}, events);
    }
    return events;
}

}  // namespace almanac
