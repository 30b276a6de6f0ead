// One listed year's whole walk: the six tests of every date and the cells of
// the events found, written to an in-memory screen.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "console/console.hpp"
#include "dialogue/dialogue.hpp"

namespace {

// Keeps the last screenful of text; reads nothing.
class MemoryScreen final : public almanac::Console {
public:
    std::optional<char> read_entry_char() override { return std::nullopt; }
    void discard_entry_line() override {}
    std::optional<std::uint8_t> read_key() override { return std::nullopt; }
    void report_runtime_error(int, almanac::RuntimeErrorSite) override {}

    std::size_t written = 0;

private:
    void put(std::string_view text) override {
        for (const char c : text) screen_[written++ % screen_.size()] = c;
    }

    std::array<char, 80 * 25> screen_{};
};

void listed_year(benchmark::State& state) {
    const auto year = static_cast<std::int32_t>(state.range(0));
    MemoryScreen screen;
    for (auto _ : state) {
        almanac::report_year(screen, year);
        benchmark::DoNotOptimize(screen.written);
    }
    state.counters["bytes/year"] =
        benchmark::Counter(static_cast<double>(screen.written) / static_cast<double>(state.iterations()));
}

BENCHMARK(listed_year)->Arg(2000)->Arg(1582)->Arg(-500)->Arg(2147483647)->Arg(-2147483648LL);

}  // namespace
