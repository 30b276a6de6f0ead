// Checks the form of a run-time error report.
#pragma once

#include <string>

namespace almanac::testing_support {

// Whether the text is exactly "Runtime error NNN at XXXX:XXXX." and a line break.
inline bool is_error_report(const std::string& text, int number) {
    const std::string head = "Runtime error " + std::to_string(number) + " at ";
    if (text.size() != head.size() + 11 || !text.starts_with(head) || !text.ends_with(".\n")) {
        return false;
    }
    for (std::size_t i = head.size(); i < head.size() + 9; ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i == head.size() + 4 ? c != ':' : !hex) return false;
    }
    return true;
}

}  // namespace almanac::testing_support
