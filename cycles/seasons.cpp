#include "cycles/seasons.hpp"

#include <cmath>

namespace almanac {
namespace {

struct SeasonReference {
    CalendarDate date;       // the reference event's date; its year is the mean's reference year
    double offset;           // days after the date's noon
    double reference_angle;  // season_angle of the reference year
};

constexpr std::array<SeasonReference, 4> SEASON_REFERENCES = {{
    {{20, 3, 1988}, 0, 0.275491432011},
    {{21, 6, 1989}, 0.007639, 0.275791531610},
    {{23, 9, 2007}, 0.009722, 0.281193324394},
    {{22, 12, 1987}, 0.000694, 0.275191332412},
}};

const SeasonReference& reference_of(EventKind kind) {
    return SEASON_REFERENCES[seasonal_index(kind)];
}

bool is_equinox(EventKind kind) {
    return kind == EventKind::vernal_equinox || kind == EventKind::autumnal_equinox;
}

}  // namespace

double season_angle(std::int32_t year) {
    // 64 bits: astronomical_year - 1070 leaves the 32-bit range near its ends.
    const std::int64_t d = std::int64_t{astronomical_year(year)} - SEASON_EPOCH_YEAR;
    return static_cast<double>(d) * TWO_PI / SEASON_PERIOD;
}

double year_length(EventKind kind, std::int32_t year) {
    const double x = season_angle(year);
    constexpr double A = YEAR_LENGTH_AMPLITUDE;
    constexpr double B = BASE_YEAR_LENGTH;
    switch (kind) {
        case EventKind::vernal_equinox: return std::sin(x) * A + B;
        case EventKind::summer_solstice: return B - std::cos(x) * A;
        case EventKind::autumnal_equinox: return B - std::sin(x) * A;
        default: return std::cos(x) * A + B;
    }
}

double mean_year_length(EventKind kind, std::int32_t year) {
    const SeasonReference& ref = reference_of(kind);
    if (year == ref.date.year) return year_length(kind, year);

    const double x = season_angle(year);
    const double r = ref.reference_angle;
    const double c = is_equinox(kind) ? std::cos(r) - std::cos(x) : std::sin(r) - std::sin(x);
    // The divisor comes from the year difference, which is never 0 here.
    const std::int64_t delta = std::int64_t{astronomical_year(year)} - ref.date.year;
    const double q = SEASON_PERIOD / (static_cast<double>(delta) * TWO_PI);
    const double k = q * YEAR_LENGTH_AMPLITUDE;
    const double t = k * c;
    const bool adds = kind == EventKind::vernal_equinox || kind == EventKind::summer_solstice;
    return adds ? t + BASE_YEAR_LENGTH : BASE_YEAR_LENGTH - t;
}

SeasonalYear seasonal_year(std::int32_t year) {
    SeasonalYear result{};
    for (const EventKind kind : SEASONAL_EVENTS) {
        const double mean = mean_year_length(kind, year);
        const double instantaneous =
            kind == EventKind::vernal_equinox ? mean : year_length(kind, year);
        result.lengths[seasonal_index(kind)] = {mean, instantaneous};
    }
    return result;
}

std::optional<EventTime> test_seasonal_event(EventKind kind, const CalendarDate& date,
                                             const SeasonLengths& lengths) {
    const SeasonReference& ref = reference_of(kind);
    const auto r = static_cast<double>(days_between(date, ref.date));
    const double phase = phase_offset(r, ref.offset, lengths.mean, lengths.instantaneous);
    if (!is_event_day(phase, lengths.instantaneous)) return std::nullopt;
    return event_time(phase, lengths.mean);
}

}  // namespace almanac
