// The console on standard handles that are not both a console's (a file, a
// pipe, NUL): lines and keys are read from standard input as they come,
// nothing is echoed, and the end of input ends the dialogue. Output is
// written with CR LF line ends when its buffer is full, before each read
// of input, and at the end. A line of input may end in LF or CR LF: the
// dialogue passes over a carriage return as it passes over a blank.
//
// The control handler and the standard handles belong to the process, so
// there is one console: open() makes it the first time and returns it ever
// after, in static storage, buffers and all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/stream_console_base.hpp"

namespace almanac {

class StreamConsole final : public StreamConsoleBase {
public:
    static StreamConsole& open();

    // Writes what is left to write; a failure ends the program (error 101),
    // as a pending break does (255).
    void finish();

    void report_runtime_error(int number, RuntimeErrorSite site) override;

private:
    StreamConsole();

    void make_room() override;
    void after_write() override;

    // Writes the whole output, then acts on a break.
    void flush();
    // The one place the break is acted on.
    void act_on_break();
    std::size_t read_input(std::span<std::uint8_t> room) override;

    // Left to the zero of static storage: no page of it is touched before
    // it is used.
    std::array<char, 65536> output_buffer_;
};

}  // namespace almanac
