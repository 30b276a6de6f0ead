// Runs the finder over every year of a range on every core and checks that
// the listing holds together across every year boundary: each lunar kind
// recurs after 29 or 30 days and each seasonal kind after 365 or 366, no
// event is listed twice, and each year's days are its own, in calendar
// order. Counts the years, the events, and the mends: seasonal events that a
// walk over the days, each tested with its own year's lengths, would list on
// other days than the one listed (or on more).
//   sweep [--from YEAR] [--to YEAR] [--threads N] [--list-mends]
// Prints a progress line on standard error and the totals on standard
// output; exits with 1 when a year breaks a rule.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../found_events.hpp"
#include "../recurrence.hpp"
#include "calendar/calendar.hpp"
#include "cycles/seasons.hpp"
#include "cycles/year_events.hpp"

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
};

// What one run of consecutive years found; the kinds' first and last days
// let neighbouring chunks be joined.
struct ChunkResult {
    std::int64_t years = 0;
    std::int64_t events = 0;
    std::int64_t mends = 0;
    std::vector<std::string> broken;
    std::vector<std::string> mend_lines;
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

template <class... Parts>
std::string text(const Parts&... parts) {
    std::string out;
    ((out += parts), ...);
    return out;
}

void check_year(std::int32_t year, ChunkResult& result, bool list_mends) {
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
        if (!is_lunar(event.kind)) {
            const WalkVerdict walked = walk_verdict(year, event, first, last, season);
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
        if (arg == "--list-mends") {
            options.list_mends = true;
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

int run(const Options& options) {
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
                check_year(static_cast<std::int32_t>(year), result, options.list_mends);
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
        (void)std::fprintf(stderr, "usage: %s [--from YEAR] [--to YEAR] [--threads N] [--list-mends]\n", argv[0]);
        return 2;
    }
    return almanac::run(*options);
}
