// Takes the first four bytes as a year and checks the events found cycle by
// cycle against the walk over every date of the year: the two reports are
// the same byte for byte, or differ only in seasons at a midnight, where
// the per-day test accepts one on two days or on none; and the finder's
// listing holds together around the year.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../fake_console.hpp"
#include "../finder_and_walk.hpp"
#include "../walk.hpp"
#include "report/report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace support = almanac::testing_support;
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
    const auto year = static_cast<std::int32_t>(bits);

    support::FakeConsole found;
    almanac::report_year(found, year);
    support::FakeConsole walked;
    support::walk_report_year(walked, year);
    if (!support::finder_recurs_around(year)) std::abort();
    if (found.screen != walked.screen && !support::differ_only_at_midnights(year)) std::abort();
    return 0;
}
