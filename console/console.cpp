#include "console/console.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

namespace almanac {
namespace {
const volatile std::sig_atomic_t ALWAYS = 1;
}  // namespace

Console::Console(std::span<char> output, bool after_every_write,
                 const volatile std::sig_atomic_t& attention)
    : output_(output), after_write_flag_(after_every_write ? &ALWAYS : &attention) {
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
            // At column 0 the backspace byte still goes out, but the column stays 0.
            column_ = std::max(column_ - 1, 0);
        }
        text.remove_prefix(run + 1);
    }
    end_write();
}

void Console::write_character(std::string_view bytes, int width) {
    if (!has_room(bytes.size())) make_room();
    assert(has_room(bytes.size()));
    char* const out = output_.data() + length_;
    std::memcpy(out, bytes.data(), bytes.size());
    length_ = static_cast<std::size_t>(advance(out + bytes.size(), column_, width) - output_.data());
    end_write();
}

void Console::write_line_break() {
    put_line_break();
    end_write();
}

void Console::put_line_break() {
    if (length_ == output_.size()) make_room();
    output_[length_++] = '\n';
    column_ = 0;
}

// In pieces that fit an emptied output with the line breaks they can need.
void Console::put_run_making_room(std::string_view text) {
    constexpr std::size_t piece_size = MIN_OUTPUT / 2;
    while (!text.empty()) {
        const std::string_view piece = text.substr(0, piece_size);
        if (!has_room(piece.size())) make_room();
        assert(has_room(piece.size()));
        put_run(piece);
        text.remove_prefix(piece.size());
    }
}

void Console::append(std::string_view text) {
    while (!text.empty()) {
        // make_room must free at least one byte, or count stays 0 and the loop never ends.
        if (length_ == output_.size()) make_room();
        const std::size_t count = std::min(text.size(), output_.size() - length_);
        std::memcpy(output_.data() + length_, text.data(), count);
        length_ += count;
        text.remove_prefix(count);
    }
}

void Console::drop_output(std::size_t count) {
    // The kept tail may overlap its new place, hence memmove; count must not exceed length_, or
    // the subtraction wraps.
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
    // Keeps the number to three digits: the full text is then exactly 32 characters, filling the
    // array with no terminating null.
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
