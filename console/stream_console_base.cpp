/*
 * Hands out buffered input one byte at a time, refilling the buffer only once it is used up.
 */
#include "console/stream_console_base.hpp"

namespace almanac {

bool StreamConsoleBase::read_more() {
    discard_input();
    // After one read of 0 bytes the stream is not read again.
    if (end_of_input_) return false;
    input_end_ = read_input(input_);
    end_of_input_ = input_end_ == 0;
    return !end_of_input_;
}

std::optional<char> StreamConsoleBase::read_entry_char() { return next_byte<char>(); }

void StreamConsoleBase::discard_entry_line() {
    // The line feed is taken too; the end of input also stops the loop.
    for (auto byte = next_byte<char>(); byte && *byte != '\n'; byte = next_byte<char>()) {
    }
}

std::optional<std::uint8_t> StreamConsoleBase::read_key() { return next_byte<std::uint8_t>(); }

}  // namespace almanac
