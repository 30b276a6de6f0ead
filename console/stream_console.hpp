// The console on standard streams that are not both the platform's
// terminal (a file, a pipe): the dialogue's input is the stream's bytes as
// they come, the year entry's characters and the answer keys alike; nothing
// is echoed, and the end of input ends the dialogue. Output is written when
// its buffer is full, when a read must wait for input (whoever feeds the
// input may be waiting for this output), and at the end.
//
// How the streams are read and written differs by platform: each
// platform's state and calls are in its own folder's stream_console.cpp.
// The standard streams belong to the process, so there is one console:
// open() makes it the first time and returns it ever after, in static
// storage, buffers and all.
#pragma once

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/console.hpp"

namespace almanac {

class StreamConsole final : public Console {
public:
    static StreamConsole& open();

    // Writes what is left to write; a failure ends the program (error 101),
    // as a pending break does (255).
    void finish();

    std::optional<char> read_entry_char() override { return next_byte<char>(); }
    void discard_entry_line() override;
    std::optional<std::uint8_t> read_key() override { return next_byte<std::uint8_t>(); }
    void report_runtime_error(int number, RuntimeErrorSite site) override;

private:
    // The platform's state and calls; it holds the console, made with the
    // platform's output buffer and attention flag (Console).
    struct Platform;
    StreamConsole(Platform& platform, std::span<char> output, bool after_every_write,
                  const volatile std::sig_atomic_t& attention);

    void make_room() override { flush(); }
    void after_write() override;
    // Writes the whole output; a failure ends the program.
    void flush();
    // Reads what the stream has into room, waiting until it has something;
    // how much it read, 0 at the end of input.
    std::size_t read_input(std::span<std::uint8_t> room);
    // Drops the input read and not yet taken.
    void discard_input() { input_begin_ = input_end_ = 0; }

    // The next byte as a Byte; reading more is kept out of line.
    template <class Byte>
    std::optional<Byte> next_byte() {
        if (input_begin_ == input_end_) [[unlikely]] return next_byte_read<Byte>();
        return take<Byte>();
    }
    template <class Byte>
    [[gnu::noinline]] std::optional<Byte> next_byte_read() {
        if (!read_more()) return std::nullopt;
        return take<Byte>();
    }
    template <class Byte>
    Byte take() {
        return static_cast<Byte>(input_[input_begin_++]);
    }
    bool read_more();

    Platform& platform_;
    // Left to the zero of static storage, where the console lives: no page
    // of it is touched before it is used.
    std::array<std::uint8_t, 65536> input_;
    std::size_t input_begin_ = 0;
    std::size_t input_end_ = 0;
    bool end_of_input_ = false;
};

}  // namespace almanac
