// The console on standard handles that are not both a console's (a file, a
// pipe, NUL): lines and keys are read from standard input as they come,
// nothing is echoed, and the end of input ends the dialogue. A byte-order
// mark at the start is dropped and UTF-16 input is read as UTF-8, as
// Windows programs write text (input_text.hpp). Output is written with
// CR LF line ends when its buffer is full, before each read of input, and
// at the end. A line of input may end in LF or CR LF: the dialogue passes
// over a carriage return as it passes over a blank.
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
#include "console/windows/input_text.hpp"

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
    std::size_t read_bytes(std::span<std::uint8_t> room);
    std::size_t read_start(std::span<std::uint8_t> room);
    std::size_t read_utf16(std::span<std::uint8_t> room);
    std::span<std::uint8_t> raw_room(std::size_t room);

    // Left to the zero of static storage: no page of it is touched before
    // it is used.
    std::array<char, 65536> output_buffer_;
    // The first read's bytes, and UTF-16 input's, before they are text.
    std::array<std::uint8_t, 16384> raw_;
    bool started_ = false;
    windows::InputEncoding encoding_ = windows::InputEncoding::utf8;
    windows::Utf16Decoder utf16_;
};

}  // namespace almanac
