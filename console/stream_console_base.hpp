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
    std::optional<std::uint8_t> next_byte() {
        if (input_begin_ == input_end_ && !read_more()) return std::nullopt;
        return input_[input_begin_++];
    }
    // Out of line: it runs a few times a run, and inlined into every byte's
    // read it would have each read save and restore registers.
    [[gnu::noinline]] bool read_more();

    // Left to the zero of static storage, where the console lives: no page
    // of it is touched before it is used.
    std::array<std::uint8_t, 65536> input_;
    std::size_t input_begin_ = 0;
    std::size_t input_end_ = 0;
    bool end_of_input_ = false;
};

}  // namespace almanac
