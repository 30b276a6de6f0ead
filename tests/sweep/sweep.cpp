// Runs the finder over every year of a range on every core and checks that
// the listing holds together across every year boundary: each lunar kind
// recurs after 29 or 30 days and each seasonal kind after 365 or 366, no
// event is listed twice, and each year's days are its own, in calendar
// order. Counts the years, the events, and the mends: seasonal events that a
// walk over the days, each tested with its own year's lengths, would list on
// other days than the one listed (or on more).
//   sweep [--from YEAR] [--to YEAR] [--threads N] [--list-mends] [--list-rules]
//   sweep --pinned [--threads N]
// Prints a progress line on standard error and the totals on standard
// output; exits with 1 when a year breaks a rule. --list-rules also tells,
// for each rule by which the finder places an event the per-day test alone
// does not place, the years where it decides the listing, and prints a
// table of a few of them (the nearest to 0 and a spread over the range) for
// tests/pinned_years.hpp; --pinned sweeps the years around those.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../found_events.hpp"
#include "../pinned_years.hpp"
#include "../recurrence.hpp"
#include "calendar/calendar.hpp"
#include "cycles/lunar.hpp"
#include "cycles/seasons.hpp"
#include "cycles/year_events.hpp"
#include "report/report.hpp"

namespace almanac {
namespace {

using testing_support::FoundEvent;
using testing_support::found_events;
using testing_support::Recurrence;
using testing_support::recurs_after;

constexpr std::int64_t YEARS_PER_CHUNK = 1 << 18;
constexpr std::size_t MOST_REPORTED = 50;  // broken rules kept per chunk

struct Options {
    std::int64_t from = INT32_MIN;
    std::int64_t to = INT32_MAX;
    unsigned threads = std::max(1U, std::thread::hardware_concurrency());
    bool list_mends = false;
    bool list_rules = false;
    bool pinned = false;
};

// Where one of the finder's rules, rather than the per-day test alone,
// decides what a year lists.
enum class Rule : std::uint8_t {
    two_days_earlier,
    two_days_later,
    no_day_later,
    no_day_earlier,
    beside_an_accepted_prediction,
    beside_a_rejected_prediction,
    predicted_in_the_next_year,
    predicted_in_the_year_before,
    predicted_two_days_before_the_year,
    kept_across_the_year_edge,
    left_out_at_the_year_edge,
    at_another_time,
    lunation_at_a_midnight,
    lunation_at_the_year_edge,
};
constexpr std::size_t RULE_COUNT = 14;

// The names in the table, and what each says of the event.
constexpr std::array<const char*, RULE_COUNT> RULE_NAMES = {
    "accepted on two days: the earlier kept",
    "accepted on two days: the later kept",
    "accepted on no day: the later day at 0:00",
    "accepted on no day: the earlier day at 24:00",
    "listed beside its predicted day, which the test accepts",
    "listed beside its predicted day, which the test rejects",
    "listed on 31 December, predicted on the next 1 January",
    "listed on 1 January, predicted in the year before",
    "listed on 1 January, predicted two days before",
    "accepted on both sides of the year's edge, each by its own year",
    "accepted at the year's edge, and listed by the other year",
    "listed on a day the test accepts, at another time",
    "a lunation at a midnight",
    "a lunation at the midnight between two years",
};

struct Decided {
    std::int32_t year;
    EventKind kind;
    DayNumber day;  // the event's, or the day the test accepts it on
    // For an event listed beside its predicted day: how far inside its
    // window the test accepts that day, in days.
    double depth = 0;
};

// What one run of consecutive years found; the kinds' first and last days
// let neighbouring chunks be joined.
struct ChunkResult {
    std::int64_t years = 0;
    std::int64_t events = 0;
    std::int64_t mends = 0;
    std::vector<std::string> broken;
    std::vector<std::string> mend_lines;
    std::array<std::vector<Decided>, RULE_COUNT> decided;
    std::array<std::optional<DayNumber>, 6> first_day{};
    Recurrence recurrence;
};

// The year a day just outside the year belongs to, if any.
std::optional<std::int32_t> neighbour_year(std::int32_t year, int direction) {
    if (direction < 0) {
        if (year == INT32_MIN) return std::nullopt;
        return year == 0 || year == 1 ? -1 : year - 1;
    }
    if (year == INT32_MAX) return std::nullopt;
    return year == -1 ? 1 : year + 1;
}

// What the per-day test says of the days around a listed seasonal event,
// each day tested with its own year's lengths.
struct WalkVerdict {
    unsigned accepted;  // a bit for each offset -1, 0, 1: the listed day's is 2
    std::optional<EventTime> listed_day;  // the time the test gives there
};

WalkVerdict walk_verdict(std::int32_t year, const FoundEvent& event, DayNumber first,
                         DayNumber last, const SeasonalYear& season) {
    WalkVerdict verdict{0, std::nullopt};
    for (int offset = -1; offset <= 1; ++offset) {
        const DayNumber day = event.day + offset;
        std::optional<std::int32_t> owner = year;
        if (day < first) owner = neighbour_year(year, -1);
        if (day > last) owner = neighbour_year(year, 1);
        if (!owner) continue;
        const SeasonLengths lengths =
            *owner == year ? season.of(event.kind) : season_lengths(event.kind, *owner);
        const auto time = seasonal_event_on(event.kind, day, lengths);
        if (time) verdict.accepted |= 1U << (offset + 1);
        if (offset == 0) verdict.listed_day = time;
    }
    return verdict;
}

// The day the finder predicts for the seasonal event listed on the day: the
// one whose noon lies nearest the instant of its cycle, under the year's
// lengths.
DayNumber predicted_day(EventKind kind, DayNumber listed, const SeasonLengths& lengths) {
    const detail::SeasonReference& ref = detail::season_reference(kind);
    const double cycle = std::nearbyint((static_cast<double>(listed - ref.day) - ref.offset) / lengths.mean);
    return ref.day + round_half_away(ref.offset + cycle * lengths.mean);
}

// How long after the day's noon the lunation listed on the day lies, in
// units of the lunar test: half a day either way at a midnight, where the
// per-day test's rule picks one of two days.
std::int64_t lunation_after_noon(EventKind kind, DayNumber day) {
    std::int64_t phase = lunar_phase_units(kind, day);
    if (phase > detail::SYNODIC_MONTH_UNITS - detail::HALF_DAY_UNITS) phase -= detail::SYNODIC_MONTH_UNITS;
    if (phase < detail::HALF_DAY_UNITS - detail::SYNODIC_MONTH_UNITS) phase += detail::SYNODIC_MONTH_UNITS;
    return -phase;
}

// How far inside the day's window the test accepts the seasonal event, in
// days; nothing when it rejects it.
std::optional<double> depth_inside_the_window(EventKind kind, DayNumber day, const SeasonLengths& lengths) {
    const double magnitude = std::fabs(detail::seasonal_phase(kind, day, lengths));
    if (magnitude <= 0.5) return 0.5 - magnitude;
    if (magnitude > lengths.instantaneous - 0.5) return magnitude - (lengths.instantaneous - 0.5);
    return std::nullopt;
}

struct RuleFound {
    Rule rule;
    double depth = 0;
};

// The rules that decide the listing of the seasonal event, from what the
// per-day test says of its days.
std::vector<RuleFound> seasonal_rules(const FoundEvent& event, const WalkVerdict& walked, DayNumber first,
                                      DayNumber last, const SeasonLengths& lengths) {
    std::vector<RuleFound> rules;
    const bool at_24 = event.time.hours == 24;
    if (walked.accepted == 0b011U) rules.push_back({Rule::two_days_later});
    if (walked.accepted == 0b110U) rules.push_back({Rule::two_days_earlier});
    if (walked.accepted == 0) rules.push_back({at_24 ? Rule::no_day_earlier : Rule::no_day_later});
    if ((event.day == first && (walked.accepted & 1U) != 0) || (event.day == last && (walked.accepted & 4U) != 0)) {
        rules.push_back({Rule::kept_across_the_year_edge});
    }
    if (walked.listed_day && (walked.listed_day->hours != event.time.hours ||
                              walked.listed_day->minutes != event.time.minutes)) {
        rules.push_back({Rule::at_another_time});
    }
    const DayNumber predicted = predicted_day(event.kind, event.day, lengths);
    // A prediction in the year beside is for the rules at the year's edge.
    if (predicted != event.day && predicted >= first && predicted <= last) {
        const auto depth = depth_inside_the_window(event.kind, predicted, lengths);
        rules.push_back(depth ? RuleFound{Rule::beside_an_accepted_prediction, *depth}
                              : RuleFound{Rule::beside_a_rejected_prediction});
    }
    if (event.day == last && predicted > last) rules.push_back({Rule::predicted_in_the_next_year});
    if (event.day == first && predicted < first) rules.push_back({Rule::predicted_in_the_year_before});
    if (event.day == first && predicted < first - 1) rules.push_back({Rule::predicted_two_days_before_the_year});
    return rules;
}

template <class... Parts>
std::string text(const Parts&... parts) {
    std::string out;
    ((out += parts), ...);
    return out;
}

void check_year(std::int32_t year, ChunkResult& result, bool list_mends, bool list_rules) {
    const std::vector<FoundEvent> found = found_events(year);
    const DayNumber first = day_number({1, 1, year});
    const DayNumber last = day_number({31, 12, year});
    const SeasonalYear season = seasonal_year(year);
    const auto broken = [&](const std::string& what) {
        if (result.broken.size() < MOST_REPORTED) {
            result.broken.push_back(text("year ", std::to_string(year), ": ", what));
        }
    };
    ++result.years;
    result.events += static_cast<std::int64_t>(found.size());
    const auto at = [&](const FoundEvent& event) {
        return text("kind ", std::to_string(static_cast<int>(event.kind)), " on day ",
                    std::to_string(event.day - first));
    };
    const FoundEvent* before = nullptr;
    for (const FoundEvent& event : found) {
        if (event.day < first || event.day > last) broken(at(event) + " outside the year");
        if (before && !(before->day < event.day || (before->day == event.day && before->kind < event.kind))) {
            broken(at(event) + " out of calendar order or listed twice");
        }
        before = &event;
        if (list_rules && is_lunar(event.kind) && year != 0) {
            const std::int64_t after_noon = lunation_after_noon(event.kind, event.day);
            const bool at_the_edge = (event.day == first && after_noon == -detail::HALF_DAY_UNITS) ||
                                     (event.day == last && after_noon == detail::HALF_DAY_UNITS);
            const Rule rule = at_the_edge ? Rule::lunation_at_the_year_edge : Rule::lunation_at_a_midnight;
            if (std::abs(after_noon) == detail::HALF_DAY_UNITS) {
                result.decided[static_cast<std::size_t>(rule)].push_back({year, event.kind, event.day});
            }
        }
        if (!is_lunar(event.kind)) {
            const WalkVerdict walked = walk_verdict(year, event, first, last, season);
            if (list_rules && year != 0) {
                for (const RuleFound& rule : seasonal_rules(event, walked, first, last, season.of(event.kind))) {
                    result.decided[static_cast<std::size_t>(rule.rule)].push_back(
                        {year, event.kind, event.day, rule.depth});
                }
            }
            const unsigned verdict = walked.accepted;
            const std::optional<EventTime>& walked_time = walked.listed_day;
            const bool other_time = walked_time && (walked_time->hours != event.time.hours ||
                                                    walked_time->minutes != event.time.minutes);
            if (verdict != 2U || other_time) {
                ++result.mends;
                if (list_mends) {
                    result.mend_lines.push_back(text("mend: year ", std::to_string(year), " ", at(event),
                                                     " at ", std::to_string(event.time.hours), ":",
                                                     std::to_string(event.time.minutes),
                                                     "; the walk accepts days -1 0 +1: ",
                                                     std::to_string(verdict & 1U), " ",
                                                     std::to_string((verdict >> 1) & 1U), " ",
                                                     std::to_string((verdict >> 2) & 1U)));
                }
            }
        }
        // Year 0 repeats year 1's day numbers: it is checked on its own.
        if (year == 0) continue;
        auto& first_day = result.first_day[static_cast<std::size_t>(event.kind)];
        if (!first_day) first_day = event.day;
        if (const auto gap = result.recurrence.irregular_gap(event.kind, event.day)) {
            broken(at(event) + " " + std::to_string(*gap) + " days after the one before");
        }
    }
    if (list_rules && year != 0) {
        for (const EventKind kind : SEASONAL_EVENTS) {
            for (const DayNumber day : {first, last}) {
                const bool listed = std::any_of(found.begin(), found.end(), [&](const FoundEvent& event) {
                    return event.kind == kind && event.day == day;
                });
                if (!listed && seasonal_event_on(kind, day, season.of(kind))) {
                    result.decided[static_cast<std::size_t>(Rule::left_out_at_the_year_edge)].push_back({year, kind, day});
                }
            }
        }
    }
}

std::optional<std::int64_t> parse_year(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return value;
}

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--list-mends" || arg == "--list-rules" || arg == "--pinned") {
            (arg == "--list-mends" ? options.list_mends : arg == "--list-rules" ? options.list_rules : options.pinned) =
                true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const auto value = parse_year(argv[++i]);
        if (!value) return std::nullopt;
        if (arg == "--from") {
            options.from = *value;
        } else if (arg == "--to") {
            options.to = *value;
        } else if (arg == "--threads" && *value > 0) {
            options.threads = static_cast<unsigned>(*value);
        } else {
            return std::nullopt;
        }
    }
    if (options.from > options.to) return std::nullopt;
    return options;
}

// The events of the kind the finder lists in the year, and those the
// per-day test accepts (each day under the year's own lengths), within the
// days given, as rows of the table.
std::string listings(std::int32_t year, EventKind kind, DayNumber from, DayNumber to, bool walked) {
    const SeasonalYear season = seasonal_year(year);
    std::vector<FoundEvent> found;
    if (!walked) found = found_events(year);
    std::string out;
    for_each_date(year, [&](const CalendarDate& date) {
        const DayNumber day = day_number(date);
        if (day < from || day > to) return;
        std::optional<EventTime> time;
        if (walked) {
            time = is_lunar(kind) ? (lunar_event_on(kind, day) ? std::optional<EventTime>(EventTime{0, 0})
                                                               : std::nullopt)
                                  : seasonal_event_on(kind, day, season.of(kind));
        } else {
            for (const FoundEvent& event : found) {
                if (event.kind == kind && event.day == day) time = is_lunar(kind) ? EventTime{0, 0} : event.time;
            }
        }
        if (!time) return;
        const ClockTime shown = clock_time(time->hours, time->minutes);  // as the cell shows it
        out += text(out.empty() ? "" : ", ", "{{", std::to_string(date.day), ", ", std::to_string(date.month), ", ",
                    std::to_string(date.year), "}, ", std::to_string(shown.hours), ", ",
                    std::to_string(shown.minutes), "}");
    });
    return "{" + out + "}";
}

constexpr std::array<const char*, 6> KIND_NAMES = {
    "EventKind::full_moon",        "EventKind::new_moon",         "EventKind::vernal_equinox",
    "EventKind::summer_solstice", "EventKind::autumnal_equinox", "EventKind::winter_solstice"};

// A few of the events a rule decides: the two nearest year 0, the first
// and the last, four spread evenly between, and for a day beside its
// prediction the one deepest inside the predicted day's window.
std::vector<Decided> pinned_sample(std::vector<Decided> decided) {
    std::vector<Decided> picks;
    const auto pick = [&](const Decided& d) {
        const bool taken = std::any_of(picks.begin(), picks.end(), [&](const Decided& p) {
            return p.year == d.year && p.kind == d.kind;
        });
        if (!taken) picks.push_back(d);
    };
    if (decided.empty()) return picks;
    const std::size_t n = decided.size();
    for (std::size_t i = 0; i <= 5; ++i) pick(decided[std::min(n - 1, n * i / 5)]);
    pick(decided.back());
    std::sort(decided.begin(), decided.end(), [](const Decided& a, const Decided& b) {
        return std::abs(std::int64_t{a.year}) < std::abs(std::int64_t{b.year});
    });
    for (std::size_t i = 0; i < std::min<std::size_t>(2, n); ++i) pick(decided[i]);
    const auto deepest = std::max_element(decided.begin(), decided.end(),
                                          [](const Decided& a, const Decided& b) { return a.depth < b.depth; });
    if (deepest->depth > 0) pick(*deepest);
    std::sort(picks.begin(), picks.end(), [](const Decided& a, const Decided& b) { return a.year < b.year; });
    return picks;
}

// Prints how many events each rule decides, and the table of the pinned ones.
void print_rules(const std::vector<ChunkResult>& results) {
        for (std::size_t r = 0; r < RULE_COUNT; ++r) {
        std::vector<Decided> decided;
        for (const ChunkResult& result : results) {
            decided.insert(decided.end(), result.decided[r].begin(), result.decided[r].end());
        }
        double deepest = 0;
        for (const Decided& d : decided) deepest = std::max(deepest, d.depth);
        std::printf("    // %s: %zu events", RULE_NAMES[r], decided.size());
        if (deepest > 0) std::printf(", at most %.1e day inside the predicted day's window", deepest);
        std::printf("\n");
        for (const Decided& d : pinned_sample(decided)) {
            const bool lunar = is_lunar(d.kind);
            const DayNumber from = lunar ? d.day - 1 : INT64_MIN;
            const DayNumber to = lunar ? d.day + 1 : INT64_MAX;
            std::printf("    {\"%s\", %d, %s,\n     %s,\n     %s},\n", RULE_NAMES[r], d.year,
                        KIND_NAMES[static_cast<std::size_t>(d.kind)],
                        listings(d.year, d.kind, from, to, false).c_str(),
                        listings(d.year, d.kind, from, to, true).c_str());
        }
    }
}

// Sweeps two years either side of each pinned year.
int run_pinned() {
    std::vector<std::string> broken;
    std::int64_t years = 0;
    for (const testing_support::PinnedYear& pinned : testing_support::PINNED_YEARS) {
        ChunkResult result;
        const std::int64_t from = std::max<std::int64_t>(INT32_MIN, std::int64_t{pinned.year} - 2);
        const std::int64_t to = std::min<std::int64_t>(INT32_MAX, std::int64_t{pinned.year} + 2);
        for (std::int64_t year = from; year <= to; ++year) {
            check_year(static_cast<std::int32_t>(year), result, false, false);
        }
        years += result.years;
        broken.insert(broken.end(), result.broken.begin(), result.broken.end());
    }
    for (const std::string& line : broken) std::printf("broken: %s\n", line.c_str());
    std::printf("around the %zu pinned years: %lld years, %zu broken rules\n",
                testing_support::PINNED_YEARS.size(), static_cast<long long>(years), broken.size());
    return broken.empty() ? 0 : 1;
}

int run(const Options& options) {
    if (options.pinned) return run_pinned();
    const std::int64_t total = options.to - options.from + 1;
    const std::int64_t chunks = (total + YEARS_PER_CHUNK - 1) / YEARS_PER_CHUNK;
    std::vector<ChunkResult> results(static_cast<std::size_t>(chunks));
    std::atomic<std::int64_t> next{0};
    std::atomic<std::int64_t> done{0};
    const auto start = std::chrono::steady_clock::now();

    const auto work = [&] {
        for (std::int64_t chunk = next++; chunk < chunks; chunk = next++) {
            const std::int64_t from = options.from + chunk * YEARS_PER_CHUNK;
            const std::int64_t to = std::min(options.to, from + YEARS_PER_CHUNK - 1);
            ChunkResult& result = results[static_cast<std::size_t>(chunk)];
            for (std::int64_t year = from; year <= to; ++year) {
                check_year(static_cast<std::int32_t>(year), result, options.list_mends, options.list_rules);
            }
            done += to - from + 1;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < options.threads; ++t) threads.emplace_back(work);
    while (done < total) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto years = static_cast<double>(done.load());
        const double rate = years / seconds;
        (void)std::fprintf(stderr, "\r%.0f of %lld years, %.1f million a second, %.0f s left   ", years,
                     static_cast<long long>(total), rate / 1e6,
                     rate > 0 ? (static_cast<double>(total) - years) / rate : 0.0);
    }
    for (std::thread& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    (void)std::fprintf(stderr, "\n");

    ChunkResult sum;
    std::vector<std::string> broken;
    for (std::size_t c = 0; c < results.size(); ++c) {
        const ChunkResult& result = results[c];
        sum.years += result.years;
        sum.events += result.events;
        sum.mends += result.mends;
        broken.insert(broken.end(), result.broken.begin(), result.broken.end());
        for (const std::string& line : result.mend_lines) std::printf("%s\n", line.c_str());
        if (c == 0) continue;
        // The join: each kind's first event in this chunk after its last in the one before.
        for (std::size_t k = 0; k < 6; ++k) {
            const auto kind = static_cast<EventKind>(k);
            const auto last = results[c - 1].recurrence.last(kind);
            const auto first = result.first_day[k];
            if (last && first && !recurs_after(kind, *first - *last)) {
                broken.push_back(text("chunk ", std::to_string(c), ": kind ", std::to_string(k), " ",
                                      std::to_string(*first - *last), " days after the one before"));
            }
        }
    }
    if (options.list_rules) print_rules(results);
    for (const std::string& line : broken) std::printf("broken: %s\n", line.c_str());
    std::printf("years %lld..%lld: %lld years, %lld events, %lld mends, %zu broken rules, %.1f s on %u threads\n",
                static_cast<long long>(options.from), static_cast<long long>(options.to),
                static_cast<long long>(sum.years), static_cast<long long>(sum.events),
                static_cast<long long>(sum.mends), broken.size(), seconds, options.threads);
    return broken.empty() ? 0 : 1;
}

}  // namespace
}  // namespace almanac

int main(int argc, char** argv) {
    const auto options = almanac::parse_options(argc, argv);
    if (!options) {
        (void)std::fprintf(stderr, "usage: %s [--from YEAR] [--to YEAR] [--threads N] [--list-mends] [--list-rules]\n"
                                    "       %s --pinned\n", argv[0], argv[0]);
        return 2;
    }
    return almanac::run(*options);
}
