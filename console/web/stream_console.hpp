// The console on Node.js's standard streams, where the program runs without
// a page: as the POSIX stream console, lines and keys are read from standard
// input as they come, nothing is echoed, and the end of input ends the
// dialogue. Output is written when its buffer is full, when a read must
// wait for input, and at the end. There is no break.
//
// The standard streams belong to the process, so there is one console:
// open() makes it the first time and returns it ever after.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/stream_console_base.hpp"

namespace almanac {

class StreamConsole final : public StreamConsoleBase {
public:
    static StreamConsole& open();

    // Writes what is left to write; a failure ends the program (error 101).
    void finish();

    void report_runtime_error(int number, RuntimeErrorSite site) override;

private:
    StreamConsole();

    void make_room() override;
    void after_write() override;

    void flush();
    std::size_t read_input(std::span<std::uint8_t> room) override;

    std::array<char, 65536> output_buffer_;
};

}  // namespace almanac
