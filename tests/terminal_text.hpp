// What a terminal shows of a text the program writes.
#pragma once

#include <string>

namespace almanac::testing_support {

// The text with a carriage return before each line feed, as the terminal's
// output processing shows it.
inline std::string on_terminal(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace almanac::testing_support
