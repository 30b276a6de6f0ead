// The console's own ways out, the same on every platform: their exit
// statuses, and the unit named in the sites of its run-time error reports.
#pragma once

#include <cstdint>

namespace almanac {

inline constexpr std::uint16_t CONSOLE_UNIT = 0x0002;
inline constexpr int INPUT_ERROR = 100;   // standard input cannot be read
inline constexpr int OUTPUT_ERROR = 101;  // standard output failed
inline constexpr int BREAK_STATUS = 255;  // the break key

}  // namespace almanac
