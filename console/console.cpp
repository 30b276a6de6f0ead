#include "console/console.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace almanac {

void Console::write(std::string_view text) {
    while (true) {
        const std::size_t run = std::min({text.find('\n'), text.find('\b'), text.size()});
        put_run(text.substr(0, run));
        if (run == text.size()) break;
        put(text.substr(run, 1));
        // A line feed returns to the first column, a backspace steps back.
        column_ = text[run] == '\n' ? 0 : std::max(column_ - 1, 0);
        text.remove_prefix(run + 1);
    }
    after_write();
}

void Console::write_plain(std::string_view text) {
    put_run(text);
    after_write();
}

char* Console::plain_room([[maybe_unused]] std::size_t size) {
    assert(size <= PLAIN_ROOM);
    return plain_.data();
}

void Console::commit_plain(std::size_t count) {
    assert(count <= PLAIN_ROOM);
    write_plain({plain_.data(), count});
}

void Console::write_character(std::string_view bytes) {
    put(bytes);
    if (++column_ == SCREEN_WIDTH) {
        put("\n");
        column_ = 0;
    }
    after_write();
}

void Console::put_run(std::string_view text) {
    auto room = static_cast<std::size_t>(SCREEN_WIDTH - column_);
    while (text.size() >= room) {
        put(text.substr(0, room));
        put("\n");
        text.remove_prefix(room);
        column_ = 0;
        room = SCREEN_WIDTH;
    }
    if (!text.empty()) put(text);
    column_ += static_cast<int>(text.size());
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
