// The ways out that every platform's consoles share.
#pragma once

#include <cstdint>
#include <string_view>

namespace almanac {

class Console;

// Standard input cannot be read (a directory, a closed descriptor, a device
// error): a run-time error, not the end of input. The console reports error
// 100 as it reports every run-time error, and the program ends.
[[noreturn]] void end_by_failed_input(Console& console, std::uint16_t site);

// Standard output failed, and not because its reader has gone: run-time
// error 101, reported on standard error, as standard output is what failed.
[[noreturn]] void end_by_output_error(std::uint16_t site);

// Writes the text to standard error as the platform writes text; a failure
// is let be, as the program is on its way out. Each platform's own.
void write_standard_error(std::string_view text);

}  // namespace almanac
