/*
 * Works out how long a year is for each equinox and solstice, as the divisor and window of the day
 * test. A year becomes an angle, whose sine and cosine are taken once; from them come the length
 * in that year and the mean length since the kind's reference year, which are then paired. Nothing
 * is kept between calls, so the functions may be called in any order.
 */
#include "cycles/seasons.hpp"

#include <cmath>

namespace almanac {
namespace {

bool is_equinox(EventKind kind) {
    return kind == EventKind::vernal_equinox || kind == EventKind::autumnal_equinox;
}

// The season angle of one calendar year with its sine and cosine, which
// every kind's lengths share.
struct SeasonTrig {
    double angle;
    double sine;
    double cosine;
};

SeasonTrig season_trig(std::int32_t year) {
    const double x = season_angle(year);
    return {x, std::sin(x), std::cos(x)};
}

double year_length_of(EventKind kind, const SeasonTrig& x) {
    constexpr double A = YEAR_LENGTH_AMPLITUDE;
    constexpr double B = BASE_YEAR_LENGTH;
    switch (kind) {
        case EventKind::vernal_equinox: return x.sine * A + B;
        case EventKind::summer_solstice: return B - x.cosine * A;
        case EventKind::autumnal_equinox: return B - x.sine * A;
        // The winter solstice. A lunar kind would land here too, so callers pass seasonal kinds
        // only.
        default: return x.cosine * A + B;
    }
}

// The kind's sinusoid at its reference year: a cosine for the equinoxes, a
// sine for the solstices. Inlined with a constant kind, the compiler
// evaluates it once, in the build.
inline double reference_wave(EventKind kind) {
    const double r = detail::season_reference(kind).reference_angle;
    return is_equinox(kind) ? std::cos(r) : std::sin(r);
}

// The mean is the integral of year_length_of from the reference angle to this year's, divided by
// the angle between them. Integrating a sine gives a cosine and the reverse, hence the swapped
// waves here.
double mean_year_length_of(EventKind kind, std::int32_t year, const SeasonTrig& x,
                           double reference) {
    const detail::SeasonReference& ref = detail::season_reference(kind);
    // No time lies between the two angles, and the quotient below would divide by zero; the mean's
    // limit there is the year's own length.
    if (year == ref.date.year) return year_length_of(kind, x);

    const double c = is_equinox(kind) ? reference - x.cosine : reference - x.sine;
    // The divisor comes from the year difference, which is never 0 here.
    const std::int64_t delta = std::int64_t{astronomical_year(year)} - ref.date.year;
    // One over the angle between the two years. Before the reference year it is negative, which
    // keeps the sign of the average right.
    const double q = SEASON_PERIOD / (static_cast<double>(delta) * TWO_PI);
    const double k = q * YEAR_LENGTH_AMPLITUDE;
    const double t = k * c;
    const bool adds = kind == EventKind::vernal_equinox || kind == EventKind::summer_solstice;
    return adds ? t + BASE_YEAR_LENGTH : BASE_YEAR_LENGTH - t;
}

SeasonLengths season_lengths_of(EventKind kind, std::int32_t year, const SeasonTrig& x,
                                double reference) {
    const double mean = mean_year_length_of(kind, year, x, reference);
    // With the mean in both places, a vernal phase moves by one day per day.
    return {mean, kind == EventKind::vernal_equinox ? mean : year_length_of(kind, x)};
}

}  // namespace

double season_angle(std::int32_t year) {
    // 64 bits: astronomical_year - 1070 leaves the 32-bit range near its ends.
    const std::int64_t d = std::int64_t{astronomical_year(year)} - SEASON_EPOCH_YEAR;
    // For 1988, 918 * TWO_PI / 20937 gives about 0.275491, the vernal reference angle.
    return static_cast<double>(d) * TWO_PI / SEASON_PERIOD;
}

double year_length(EventKind kind, std::int32_t year) {
    return year_length_of(kind, season_trig(year));
}

double mean_year_length(EventKind kind, std::int32_t year) {
    return mean_year_length_of(kind, year, season_trig(year), reference_wave(kind));
}

SeasonLengths season_lengths(EventKind kind, std::int32_t year) {
    return season_lengths_of(kind, year, season_trig(year), reference_wave(kind));
}

SeasonalYear seasonal_year(std::int32_t year) {
    const SeasonTrig x = season_trig(year);
    constexpr EventKind vernal = EventKind::vernal_equinox;
    constexpr EventKind summer = EventKind::summer_solstice;
    constexpr EventKind autumnal = EventKind::autumnal_equinox;
    constexpr EventKind winter = EventKind::winter_solstice;
    // The order must be that of SEASONAL_EVENTS, since SeasonalYear::of picks by seasonal_index.
    return {{season_lengths_of(vernal, year, x, reference_wave(vernal)),
             season_lengths_of(summer, year, x, reference_wave(summer)),
             season_lengths_of(autumnal, year, x, reference_wave(autumnal)),
             season_lengths_of(winter, year, x, reference_wave(winter))}};
}

std::optional<EventTime> test_seasonal_event(EventKind kind, const CalendarDate& date,
                                             const SeasonLengths& lengths) {
    return seasonal_event_on(kind, day_number(date), lengths);
}

}  // namespace almanac
