// One listed year: its events found, its cells formatted, and its whole
// report (both together) written to an in-memory screen; and the cells and
// the whole reports of -4999..5000, timed a year on average.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cycles/year_events.hpp"
#include "report/report.hpp"
#include "tests/fake_console.hpp"

namespace {

// The smallest output buffer a console may have, emptied whenever it is
// full, as the stream console's is; it reads nothing.
using MemoryScreen = almanac::testing_support::StandInConsole<almanac::Console::MIN_OUTPUT>;

void events_of_year(benchmark::State& state) {
    const auto year = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        const almanac::YearEvents events = almanac::find_year_events(year);
        benchmark::DoNotOptimize(events.moon_count);
    }
}

// The cells of the year's events, found beforehand.
void cells_of_year(benchmark::State& state) {
    const auto year = static_cast<std::int32_t>(state.range(0));
    const almanac::YearEvents found = almanac::find_year_events(year);
    MemoryScreen screen({}, almanac::testing_support::Screen::counted);
    for (auto _ : state) {
        almanac::write_year_cells(screen, year, found);
        benchmark::DoNotOptimize(screen.written());
    }
}

void report_of_year(benchmark::State& state) {
    const auto year = static_cast<std::int32_t>(state.range(0));
    MemoryScreen screen({}, almanac::testing_support::Screen::counted);
    for (auto _ : state) {
        almanac::report_year(screen, year);
        benchmark::DoNotOptimize(screen.written());
    }
    state.counters["bytes/year"] = benchmark::Counter(
        static_cast<double>(screen.written()) / static_cast<double>(state.iterations()));
}

constexpr std::int32_t FIRST_OF_THE_RUN = -4999;
constexpr std::int32_t LAST_OF_THE_RUN = 5000;
constexpr auto YEARS_OF_THE_RUN = static_cast<double>(LAST_OF_THE_RUN - FIRST_OF_THE_RUN + 1);

// The time a year of the run takes, as a counter: seconds per year.
benchmark::Counter per_year(const benchmark::State& state) {
    return benchmark::Counter(YEARS_OF_THE_RUN * static_cast<double>(state.iterations()),
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The cells of every year of -4999..5000, their events found beforehand.
void cells_of_the_run(benchmark::State& state) {
    std::vector<almanac::YearEvents> found;
    for (std::int32_t year = FIRST_OF_THE_RUN; year <= LAST_OF_THE_RUN; ++year) {
        found.push_back(almanac::find_year_events(year));
    }
    MemoryScreen screen({}, almanac::testing_support::Screen::counted);
    for (auto _ : state) {
        for (std::int32_t year = FIRST_OF_THE_RUN; year <= LAST_OF_THE_RUN; ++year) {
            almanac::write_year_cells(screen, year,
                                      found[static_cast<std::size_t>(year - FIRST_OF_THE_RUN)]);
            screen.write_line_break();
        }
        benchmark::DoNotOptimize(screen.written());
    }
    state.counters["per_year"] = per_year(state);
}

void report_of_the_run(benchmark::State& state) {
    MemoryScreen screen({}, almanac::testing_support::Screen::counted);
    for (auto _ : state) {
        for (std::int32_t year = FIRST_OF_THE_RUN; year <= LAST_OF_THE_RUN; ++year) {
            almanac::report_year(screen, year);
            screen.write_line_break();
        }
        benchmark::DoNotOptimize(screen.written());
    }
    state.counters["per_year"] = per_year(state);
}

// The years of the reform, of the reference events, before Christ, and both
// ends of the 32-bit range.
void years(benchmark::internal::Benchmark* benchmark) {
    for (const std::int64_t year : {2000LL, 1582LL, -500LL, 2147483647LL, -2147483648LL}) {
        benchmark->Arg(year);
    }
}

BENCHMARK(events_of_year)->Apply(years);
BENCHMARK(cells_of_year)->Apply(years);
BENCHMARK(report_of_year)->Apply(years);
BENCHMARK(cells_of_the_run)->Unit(benchmark::kMillisecond);
BENCHMARK(report_of_the_run)->Unit(benchmark::kMillisecond);

}  // namespace
