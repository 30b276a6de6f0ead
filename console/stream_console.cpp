#include "console/stream_console.hpp"

namespace almanac {

StreamConsole::StreamConsole(Platform& platform, std::span<char> output, bool after_every_write,
                             const volatile std::sig_atomic_t& attention)
    : Console(output, after_every_write, attention), platform_(platform) {}

bool StreamConsole::read_more() {
    discard_input();
    if (end_of_input_) return false;
    input_end_ = read_input(input_);
    end_of_input_ = input_end_ == 0;
    return !end_of_input_;
}

void StreamConsole::discard_entry_line() {
    for (auto byte = next_byte<char>(); byte && *byte != '\n'; byte = next_byte<char>()) {
    }
}

void StreamConsole::report_runtime_error(int number, RuntimeErrorSite site) {
    append(runtime_error_text(number, site).view());
    flush();
}

}  // namespace almanac
