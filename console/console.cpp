#include "console/console.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

namespace almanac {

Console::Console(std::span<char> output, bool after_every_write,
                 const volatile std::sig_atomic_t& attention)
    : output_(output), after_every_write_(after_every_write), attention_(attention) {
    assert(output.size() >= MIN_OUTPUT);
}

void Console::write(std::string_view text) {
    while (true) {
        const std::size_t run = std::min({text.find('\n'), text.find('\b'), text.size()});
        put_run(text.substr(0, run));
        if (run == text.size()) break;
        if (text[run] == '\n') {
            put_line_break();
        } else {
            append("\b");
            column_ = std::max(column_ - 1, 0);
        }
        text.remove_prefix(run + 1);
    }
    end_write();
}

void Console::write_character(std::string_view bytes, int width) {
    append(bytes);
    advance(width);
    end_write();
}

void Console::write_line_break() {
    put_line_break();
    end_write();
}

void Console::put_line_break() {
    append("\n");
    column_ = 0;
}

void Console::append_in_pieces(std::string_view text) {
    while (!text.empty()) {
        if (length_ == output_.size()) make_room();
        const std::size_t count = std::min(text.size(), output_.size() - length_);
        std::memcpy(output_.data() + length_, text.data(), count);
        length_ += count;
        text.remove_prefix(count);
    }
}

void Console::drop_output(std::size_t count) {
    std::memmove(output_.data(), output_.data() + count, length_ - count);
    length_ -= count;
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
