// Takes the first four bytes as a year and checks the events found cycle by
// cycle against the walk over every date of the year: the two reports are
// the same byte for byte unless the finder says it mended one.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../fake_console.hpp"
#include "../walk.hpp"
#include "cycles/year_events.hpp"
#include "dialogue/dialogue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
    const auto year = static_cast<std::int32_t>(bits);

    almanac::testing_support::FakeConsole found;
    almanac::report_year(found, year);
    if (almanac::find_year_events(year).mended != 0) return 0;
    almanac::testing_support::FakeConsole walked;
    almanac::testing_support::walk_report_year(walked, year);
    if (found.screen != walked.screen) std::abort();
    return 0;
}
