// What the platforms' stream consoles share: the dialogue's input is the
// stream's bytes as they come, the year entry's characters and the answer
// keys alike; nothing is echoed. The platform's console reads the stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/console.hpp"

namespace almanac {

class StreamConsoleBase : public Console {
public:
    std::optional<char> read_entry_char() final;
    void discard_entry_line() final;
    std::optional<std::uint8_t> read_key() final;

protected:
    using Console::Console;

    // Reads what the stream has into room, waiting until it has something;
    // how much it read, 0 at the end of input.
    virtual std::size_t read_input(std::span<std::uint8_t> room) = 0;
    // Drops the input read and not yet taken.
    void discard_input() { input_begin_ = input_end_ = 0; }

private:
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

    // Left to the zero of static storage, where the console lives: no page
    // of it is touched before it is used.
    std::array<std::uint8_t, 65536> input_;
    std::size_t input_begin_ = 0;
    std::size_t input_end_ = 0;
    bool end_of_input_ = false;
};

}  // namespace almanac
