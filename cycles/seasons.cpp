#include "cycles/seasons.hpp"

#include <cmath>

namespace almanac {
namespace {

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
    const detail::SeasonReference& ref = detail::season_reference(kind);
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
    return seasonal_event_on(kind, day_number(date), lengths);
}

}  // namespace almanac
