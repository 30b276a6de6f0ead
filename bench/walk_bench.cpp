// One listed year: its events found, its cells formatted, and its whole
// report (both together) written to an in-memory screen.
#include <benchmark/benchmark.h>

#include <array>
#include <csignal>

#include "console/console.hpp"
#include "cycles/year_events.hpp"
#include "dialogue/dialogue.hpp"

namespace {

// An output buffer of a screenful that is emptied whenever it is full, as
// the stream console's is; reads nothing.
class MemoryScreen final : public almanac::Console {
public:
    MemoryScreen() : Console(buffer_, false, no_signal) {}

    std::optional<char> read_entry_char() override { return std::nullopt; }
    void discard_entry_line() override {}
    std::optional<std::uint8_t> read_key() override { return std::nullopt; }
    void report_runtime_error(int, almanac::RuntimeErrorSite) override {}

    std::size_t written() const { return dropped_ + output().size(); }

private:
    void make_room() override {
        dropped_ += output().size();
        drop_output(output().size());
    }
    void after_write() override {}

    inline static const volatile std::sig_atomic_t no_signal = 0;
    std::array<char, std::size_t{80} * 25> buffer_{};
    std::size_t dropped_ = 0;
};

void events_of_year(benchmark::State& state) {
    const auto year = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        const almanac::YearEvents events = almanac::find_year_events(year);
        benchmark::DoNotOptimize(events.count);
    }
}

// The cells of the year's events, found beforehand.
void cells_of_year(benchmark::State& state) {
    const auto year = static_cast<std::int32_t>(state.range(0));
    const almanac::YearEvents found = almanac::find_year_events(year);
    MemoryScreen screen;
    for (auto _ : state) {
        almanac::write_year_cells(screen, year, found);
        benchmark::DoNotOptimize(screen.written());
    }
}

void report_of_year(benchmark::State& state) {
    const auto year = static_cast<std::int32_t>(state.range(0));
    MemoryScreen screen;
    for (auto _ : state) {
        almanac::report_year(screen, year);
        benchmark::DoNotOptimize(screen.written());
    }
    state.counters["bytes/year"] = benchmark::Counter(
        static_cast<double>(screen.written()) / static_cast<double>(state.iterations()));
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

}  // namespace
