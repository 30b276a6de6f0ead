#include "cycles/year_events.hpp"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <optional>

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

// ---------------------------------------------------------------------------
// Lunar events: the test is exact in integers, so every lunation is accepted
// on exactly one day, and the day its instant predicts or a neighbour is it.

template <std::size_t Capacity>
void find_lunar_events(EventKind kind, DayNumber first, DayNumber last, EventList<Capacity>& out) {
    using detail::LUNAR_UNITS_PER_DAY;
    using detail::SYNODIC_MONTH_UNITS;
    const detail::LunarReference ref = detail::lunar_reference(kind);
    // Lunation k lies ref.offset_units + k * SYNODIC_MONTH_UNITS after the
    // reference date's noon, in units of 1e-5 day.
    const auto cycle_before = [&](DayNumber day) {
        return floor_div((day - ref.day) * LUNAR_UNITS_PER_DAY - ref.offset_units,
                         SYNODIC_MONTH_UNITS);
    };
    const std::int64_t last_cycle = cycle_before(last + 1) + 1;
    for (std::int64_t cycle = cycle_before(first - 1); cycle <= last_cycle; ++cycle) {
        const std::int64_t instant = ref.offset_units + cycle * SYNODIC_MONTH_UNITS;
        const DayNumber predicted =
            ref.day + floor_div(instant + LUNAR_UNITS_PER_DAY / 2, LUNAR_UNITS_PER_DAY);
        // The predicted day is the one but for an instant at a midnight,
        // which the earlier day takes before the reference event.
        for (const DayNumber day : {predicted, predicted - 1, predicted + 1}) {
            if (day >= first && day <= last && lunar_event_on(kind, day)) {
                out.add({kind, day, {}});
                break;
            }
        }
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
double instant_of(const detail::SeasonReference& ref, std::int64_t cycle, const SeasonLengths& lengths) {
    return ref.offset + static_cast<double>(cycle) * lengths.mean;
}

// The day whose noon lies nearest the instant.
DayNumber predicted_day(const detail::SeasonReference& ref, double instant) {
    return ref.day + static_cast<DayNumber>(std::round(instant));
}

// Returns the one day the seasonal event whose instant is given is listed
// on, under one year's lengths: the predicted day and both neighbours are
// tried.
Placement place_seasonal_event(EventKind kind, double instant, const SeasonLengths& lengths) {
    const detail::SeasonReference& ref = detail::season_reference(kind);
    const DayNumber predicted = predicted_day(ref, instant);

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
    const DayNumber later = ref.day + static_cast<DayNumber>(std::floor(instant)) + 1;
    if (takes_later_day(ref, later)) return {later, {0, 0}};
    return {later - 1, {24, 0}};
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
    const auto cycle_at = [&](DayNumber day) {
        return (static_cast<double>(day - ref.day) - ref.offset) / lengths.mean;
    };
    const auto first_cycle = static_cast<std::int64_t>(std::floor(cycle_at(first - 2)));
    const auto last_cycle = static_cast<std::int64_t>(std::ceil(cycle_at(last + 2)));

    for (std::int64_t cycle = first_cycle; cycle <= last_cycle; ++cycle) {
        // Placed at most a day from its prediction, so only these can count.
        const double instant = instant_of(ref, cycle, lengths);
        const DayNumber predicted = predicted_day(ref, instant);
        if (predicted < first - 2 || predicted > last + 1) continue;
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

    EventList<MAX_EVENTS_OF_A_KIND> full_moons;
    EventList<MAX_EVENTS_OF_A_KIND> new_moons;
    find_lunar_events(EventKind::full_moon, first, last, full_moons);
    find_lunar_events(EventKind::new_moon, first, last, new_moons);

    EventList<SEASONAL_EVENTS.size() * MAX_EVENTS_OF_A_KIND> seasons;
    const SeasonalYear season = seasonal_year(year);
    const std::optional<std::int32_t> ending_year = preceding_year(year);
    for (const EventKind kind : SEASONAL_EVENTS) {
        find_seasonal_events({kind, first, last, season.of(kind), ending_year}, seasons);
    }
    // Each kind is found in day order, and the seasons a few a year.
    std::sort(seasons.events().begin(), seasons.events().end(), listed_before);

    std::array<FoundEvent, 2 * MAX_EVENTS_OF_A_KIND> moons;  // only what merge writes is read
    const auto moons_end = std::merge(full_moons.events().begin(), full_moons.events().end(),
                                      new_moons.events().begin(), new_moons.events().end(),
                                      moons.begin(), listed_before);
    YearEvents events;  // only the first count are read
    const auto end = std::merge(moons.begin(), moons_end, seasons.events().begin(),
                                seasons.events().end(), events.found.begin(), listed_before);
    events.count = static_cast<std::size_t>(end - events.found.begin());
    return events;
}

}  // namespace almanac
