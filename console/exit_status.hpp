// The program's exit statuses, the same on every platform, and the unit
// the console names in the sites of its run-time error reports.
#pragma once

#include <cstdint>

namespace almanac {

inline constexpr std::uint16_t CONSOLE_UNIT = 0x0002;
inline constexpr int NORMAL_END = 0;
inline constexpr int INPUT_ERROR = 100;   // standard input cannot be read
inline constexpr int OUTPUT_ERROR = 101;  // standard output failed
inline constexpr int INVALID_ENTRY_ERROR = 106;  // the year entry is no number
inline constexpr int CLOSED_PIPE_STATUS = 141;   // the reader of standard output has gone, as SIGPIPE ends a program on Linux
inline constexpr int BREAK_STATUS = 255;         // the break key

}  // namespace almanac
