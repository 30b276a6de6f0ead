#include "cycles/year_events.hpp"

#include <algorithm>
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

// std::floor, for a real of magnitude under 2^62: exact, and without a call
// into the C library.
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

// Events in the order they are added, up to a fixed number.
template <std::size_t Capacity>
class EventList {
public:
    void add(const FoundEvent& event) {
        assert(count_ < Capacity);
        if (count_ < Capacity) found_[count_++] = event;
    }
    std::span<FoundEvent> events() { return {found_.data(), count_}; }

private:
    std::array<FoundEvent, Capacity> found_;  // only the first count_ are read
    std::size_t count_ = 0;
};

// Calendar order and, within a day, EventKind order.
constexpr auto listed_before = [](const FoundEvent& a, const FoundEvent& b) {
    return a.day != b.day ? a.day < b.day : a.kind < b.kind;
};

constexpr auto on_earlier_day = [](const FoundEvent& a, const FoundEvent& b) {
    return a.day < b.day;
};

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
    std::int64_t cycle;            // lunations since the reference one
    DayNumber begun_day;           // the day that begins at that midnight
    std::int64_t since_midnight;   // units of 1e-5 day, below LUNAR_UNITS_PER_DAY

    friend constexpr bool operator==(const Lunation&, const Lunation&) = default;
};

// Returns lunation `cycle` of the reference: it lies ref.offset_units +
// cycle * SYNODIC_MONTH_UNITS after the reference date's noon.
constexpr Lunation lunation(const detail::LunarReference& ref, std::int64_t cycle) {
    using detail::LUNAR_UNITS_PER_DAY;
    const std::int64_t after_midnight =
        ref.offset_units + cycle * detail::SYNODIC_MONTH_UNITS + detail::HALF_DAY_UNITS;
    return {cycle, ref.day + floor_div(after_midnight, LUNAR_UNITS_PER_DAY),
            floor_mod(after_midnight, LUNAR_UNITS_PER_DAY)};
}

// Returns the lunation one synodic month after the given one, by adding the
// month's whole days and the rest: no division. The carry into the next day
// comes about every other month, in no pattern a branch predictor learns,
// so it is added as a number.
constexpr Lunation next_lunation(Lunation lunation) {
    using detail::LUNAR_UNITS_PER_DAY;
    using detail::SYNODIC_MONTH_UNITS;
    lunation.cycle += 1;
    lunation.since_midnight += SYNODIC_MONTH_UNITS % LUNAR_UNITS_PER_DAY;
    const bool carries = lunation.since_midnight >= LUNAR_UNITS_PER_DAY;
    lunation.since_midnight -= carries ? LUNAR_UNITS_PER_DAY : 0;
    lunation.begun_day +=
        SYNODIC_MONTH_UNITS / LUNAR_UNITS_PER_DAY + static_cast<std::int64_t>(carries);
    return lunation;
}

// Returns the one day the per-day test accepts the lunation on: the day
// whose noon lies within half a day of its instant. An instant at a midnight
// lies half a day from two noons; the test's remainder keeps the sign of the
// time since the reference lunation, so that the later day takes it from the
// reference lunation on (cycle >= 0) and the earlier day before it.
constexpr DayNumber lunation_day(const Lunation& lunation) {
    const bool at_midnight = lunation.since_midnight == 0;
    return at_midnight && lunation.cycle < 0 ? lunation.begun_day - 1 : lunation.begun_day;
}

static_assert(lunation_day(lunation(detail::lunar_reference(EventKind::full_moon), 0)) ==
              detail::lunar_reference(EventKind::full_moon).day);
static_assert(next_lunation(lunation(detail::lunar_reference(EventKind::new_moon), -1)) ==
              lunation(detail::lunar_reference(EventKind::new_moon), 0));

// Returns the kind's first lunation whose day is the given one or later.
Lunation first_lunation_from(EventKind kind, DayNumber day) {
    using detail::LUNAR_UNITS_PER_DAY;
    const detail::LunarReference ref = detail::lunar_reference(kind);
    // The last lunation before the noon of the day before: its day comes
    // before the given one, and the one after it no more than a day early.
    const std::int64_t before = floor_div(
        (day - 1 - ref.day) * LUNAR_UNITS_PER_DAY - ref.offset_units, detail::SYNODIC_MONTH_UNITS);
    Lunation next = lunation(ref, before);
    while (lunation_day(next) < day) next = next_lunation(next);
    return next;
}

// Adds the lunation's event when its day is last or before, and moves the
// lunation on to its kind's next; returns whether it was added.
template <std::size_t Capacity>
bool add_lunation_through(Lunation& lunation, EventKind kind, DayNumber last,
                          EventList<Capacity>& out) {
    const DayNumber day = lunation_day(lunation);
    if (day > last) return false;
    out.add({kind, day, {}});
    lunation = next_lunation(lunation);
    return true;
}

// Adds the full and new moons of the days first to last in calendar order.
// The two kinds share the synodic month, their instants about half a month
// apart, so that they alternate: each round takes one of each, the earlier
// kind first, and no lunation is swapped into place between them.
template <std::size_t Capacity>
void find_lunar_events(DayNumber first, DayNumber last, EventList<Capacity>& out) {
    EventKind kind = EventKind::full_moon;
    EventKind other_kind = EventKind::new_moon;
    Lunation next = first_lunation_from(kind, first);
    Lunation other = first_lunation_from(other_kind, first);
    if (lunation_day(other) < lunation_day(next)) {
        std::swap(next, other);
        std::swap(kind, other_kind);
    }
    while (add_lunation_through(next, kind, last, out) &&
           add_lunation_through(other, other_kind, last, out)) {
    }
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

// Adds the events of one seasonal kind that the year lists.
template <std::size_t Capacity>
void find_seasonal_events(const SeasonalSearch& search, EventList<Capacity>& out) {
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
            if (placed.day >= first) out.add({kind, placed.day, placed.time});
            continue;
        }
        // At the year's first midnight the ending year's lengths decide.
        const SeasonLengths ending_lengths = season_lengths(kind, *ending_year);
        const Placement ending =
            place_seasonal_event(kind, instant_of(ref, cycle, ending_lengths), ending_lengths);
        if (ending.day < first) continue;
        out.add({kind, first, placed.day == first ? placed.time : ending.time});
    }
}

}  // namespace

YearEvents find_year_events(std::int32_t year) {
    const DayNumber first = day_number({1, 1, year});
    const DayNumber last = day_number({31, 12, year});

    EventList<LUNAR_EVENTS.size() * MAX_EVENTS_OF_A_KIND> moons;
    find_lunar_events(first, last, moons);

    EventList<SEASONAL_EVENTS.size() * MAX_EVENTS_OF_A_KIND> seasons;
    const SeasonalYear season = seasonal_year(year);
    const std::optional<std::int32_t> ending_year = preceding_year(year);
    for (const EventKind kind : SEASONAL_EVENTS) {
        find_seasonal_events({kind, first, last, season.of(kind), ending_year}, seasons);
    }
    // The seasons, a few a year, into calendar order; the moons are found
    // in it already.
    std::sort(seasons.events().begin(), seasons.events().end(), listed_before);

    // A season goes before a moon only on an earlier day: on the same day
    // the moon's kind comes first, and the merge takes the moons first.
    YearEvents events;  // only the first count are read
    const auto end = std::merge(moons.events().begin(), moons.events().end(),
                                seasons.events().begin(), seasons.events().end(),
                                events.found.begin(), on_earlier_day);
    events.count = static_cast<std::size_t>(end - events.found.begin());
    return events;
}

}  // namespace almanac
