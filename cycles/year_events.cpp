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

// The events of one kind, in the order they are found: by day.
class KindEvents {
public:
    static constexpr std::size_t CAPACITY = MAX_EVENTS_OF_A_KIND;

    void add(const FoundEvent& event) {
        assert(count_ < CAPACITY);
        if (count_ < CAPACITY) found_[count_++] = event;
    }
    std::span<const FoundEvent> events() const { return {found_.data(), count_}; }

private:
    std::array<FoundEvent, CAPACITY> found_;  // only the first count_ are read
    std::size_t count_ = 0;
};

// ---------------------------------------------------------------------------
// Lunar events: the test is exact in integers, so every lunation is accepted
// on exactly one day, and the day its instant predicts or a neighbour is it.

void find_lunar_events(EventKind kind, DayNumber first, DayNumber last, KindEvents& out) {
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
    bool mended;  // the test accepted the cycle on two days, or on none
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
            const Placement accepted{day, *time, false};
            if (!earliest) earliest = accepted;
            latest = accepted;
        }
    }
    if (earliest && earliest->day == latest->day) return *earliest;
    if (earliest) {
        Placement kept = takes_later_day(ref, latest->day) ? *latest : *earliest;
        kept.mended = true;
        return kept;
    }
    // Accepted on neither day around the midnight nearest the instant.
    const DayNumber later = ref.day + static_cast<DayNumber>(std::floor(instant)) + 1;
    if (takes_later_day(ref, later)) return {later, {0, 0}, true};
    return {later - 1, {24, 0}, true};
}

// Adds the events of one seasonal kind that the year lists.
void find_seasonal_events(EventKind kind, std::int32_t year, DayNumber first, DayNumber last,
                          const SeasonalYear& season, std::optional<SeasonalYear>& ending_year,
                          KindEvents& out, int& mended) {
    const detail::SeasonReference& ref = detail::season_reference(kind);
    const SeasonLengths& lengths = season.of(kind);
    const auto cycle_at = [&](DayNumber day) {
        return (static_cast<double>(day - ref.day) - ref.offset) / lengths.mean;
    };
    const auto first_cycle = static_cast<std::int64_t>(std::floor(cycle_at(first - 2)));
    const auto last_cycle = static_cast<std::int64_t>(std::ceil(cycle_at(last + 2)));
    const std::optional<std::int32_t> before = preceding_year(year);

    for (std::int64_t cycle = first_cycle; cycle <= last_cycle; ++cycle) {
        // Placed at most a day from its prediction, so only these can count.
        const double instant = instant_of(ref, cycle, lengths);
        const DayNumber predicted = predicted_day(ref, instant);
        if (predicted < first - 2 || predicted > last + 1) continue;
        const Placement placed = place_seasonal_event(kind, instant, lengths);
        // A mend changes what a walk over the year's days lists only where
        // one of the days tried lies in the year.
        if (placed.mended && predicted + 1 >= first && predicted - 1 <= last) ++mended;
        if (placed.day < first - 1 || placed.day > last) continue;
        if (placed.day > first || !before) {
            if (placed.day >= first) out.add({kind, placed.day, placed.time});
            continue;
        }
        // At the year's first midnight the ending year's lengths decide.
        if (!ending_year) ending_year = seasonal_year(*before);
        const SeasonLengths& ending_lengths = ending_year->of(kind);
        const Placement ending =
            place_seasonal_event(kind, instant_of(ref, cycle, ending_lengths), ending_lengths);
        if (ending.day < first) {
            if (placed.day == first) ++mended;
            continue;
        }
        if (placed.day == first) {
            out.add({kind, first, placed.time});
        } else {
            out.add({kind, first, ending.time});
            ++mended;
        }
    }
}

// Merges two lists in calendar order whose kinds are a's all before b's:
// on one day a's events come first. Returns where the merged list ends.
FoundEvent* merge(std::span<const FoundEvent> a, std::span<const FoundEvent> b, FoundEvent* out) {
    auto x = a.begin();
    auto y = b.begin();
    while (x != a.end() && y != b.end()) *out++ = y->day < x->day ? *y++ : *x++;
    out = std::copy(x, a.end(), out);
    return std::copy(y, b.end(), out);
}

// Merges the kinds' lists, each in day order, into calendar order and,
// within a day, EventKind order: pairs of neighbouring kinds first.
void merge_by_day(const std::array<KindEvents, 6>& kinds, YearEvents& out) {
    const auto of = [&](EventKind kind) { return kinds[static_cast<std::size_t>(kind)].events(); };
    constexpr std::size_t most = KindEvents::CAPACITY;
    std::array<FoundEvent, 2 * most> equinox_and_summer;  // only what merge writes is read
    std::array<FoundEvent, 2 * most> autumn_and_winter;
    std::array<FoundEvent, 4 * most> seasons;
    const auto* const first_half = merge(of(EventKind::vernal_equinox), of(EventKind::summer_solstice),
                                         equinox_and_summer.data());
    const auto* const second_half = merge(of(EventKind::autumnal_equinox), of(EventKind::winter_solstice),
                                          autumn_and_winter.data());
    const auto* const seasons_end =
        merge({equinox_and_summer.data(), first_half}, {autumn_and_winter.data(), second_half},
              seasons.data());
    std::array<FoundEvent, 2 * most> moons;
    const auto* const moons_end = merge(of(EventKind::full_moon), of(EventKind::new_moon), moons.data());
    const FoundEvent* const end =
        merge({moons.data(), moons_end}, {seasons.data(), seasons_end}, out.found.data());
    out.count = static_cast<std::size_t>(end - out.found.data());
}

}  // namespace

YearEvents find_year_events(std::int32_t year) {
    YearEvents events;  // only the first count are read
    events.count = 0;
    events.mended = 0;
    std::array<KindEvents, 6> kinds;
    const auto of = [&](EventKind kind) -> KindEvents& { return kinds[static_cast<std::size_t>(kind)]; };

    const DayNumber first = day_number({1, 1, year});
    const DayNumber last = day_number({31, 12, year});
    for (const EventKind kind : LUNAR_EVENTS) find_lunar_events(kind, first, last, of(kind));

    const SeasonalYear season = seasonal_year(year);
    std::optional<SeasonalYear> ending_year;
    for (const EventKind kind : SEASONAL_EVENTS) {
        find_seasonal_events(kind, year, first, last, season, ending_year, of(kind), events.mended);
    }
    merge_by_day(kinds, events);
    return events;
}

}  // namespace almanac
