#include "console/console.hpp"

#include <cstddef>

namespace almanac {

void Console::write(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            column_ = 0;
        } else if (c == '\b') {
            if (column_ > 0) --column_;
        } else if (++column_ == SCREEN_WIDTH) {
            put(text.substr(start, i + 1 - start));
            put("\n");
            column_ = 0;
            start = i + 1;
        }
    }
    if (start < text.size()) put(text.substr(start));
    after_write();
}

namespace {

void append_hex4(RuntimeErrorText& out, std::uint16_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.text[out.length++] = digits[(value >> shift) & 0xF];
    }
}

void append(RuntimeErrorText& out, std::string_view text) {
    for (const char c : text) out.text[out.length++] = c;
}

}  // namespace

RuntimeErrorText runtime_error_text(int number, RuntimeErrorSite site) {
    RuntimeErrorText out{};
    append(out, "Runtime error ");
    const int shown = number < 0 || number > 999 ? 999 : number;
    char digits[3] = {static_cast<char>('0' + shown / 100), static_cast<char>('0' + shown / 10 % 10),
                      static_cast<char>('0' + shown % 10)};
    append(out, {digits, 3});
    append(out, " at ");
    append_hex4(out, site.unit);
    append(out, ":");
    append_hex4(out, site.offset);
    append(out, ".\n");
    return out;
}

}  // namespace almanac
