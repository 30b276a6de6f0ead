// The console on standard streams that are not both terminals: lines and
// keys are read from standard input as they come, nothing is echoed, and the
// end of input ends the dialogue. Output is written when its buffer is full,
// when a read must wait for input, and at the end.
//
// The signal handlers and the standard streams belong to the process, so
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

    // Writes the whole output, acting on signals as they come.
    void flush();
    // The one place signals are acted on: the break is the only one here.
    void act_on_signals();
    std::size_t read_input(std::span<std::uint8_t> room) override;

    // Left to the zero of static storage: no page of it is touched before
    // it is used.
    std::array<char, 65536> output_buffer_;
    bool terminal_shows_break_ = false;  // the output is a terminal that echoes "^C" itself
};

}  // namespace almanac
