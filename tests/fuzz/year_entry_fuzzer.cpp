// Feeds arbitrary bytes to the year entry as a stream and checks every entry
// against an independent reading of the same bytes: each yields the same year,
// the same refusal (error 106) or the end of input, and leaves the stream at
// the same place.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/dialogue.hpp"
#include "../fake_console.hpp"

namespace {

using almanac::YearEntry;

struct Expected {
    YearEntry::Outcome outcome;
    std::int32_t year;
};

bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The value of an entry by the standard library's number parsing.
std::optional<std::int32_t> reference_value(std::string_view entry) {
    const bool negative = !entry.empty() && entry[0] == '-';
    if (!entry.empty() && (entry[0] == '-' || entry[0] == '+')) entry.remove_prefix(1);
    const bool hex = !entry.empty() && entry[0] == '$';
    if (hex) entry.remove_prefix(1);
    if (entry.empty()) return std::nullopt;
    const auto first_digit = entry.find_first_not_of('0');
    const std::string_view digits =
        first_digit == std::string_view::npos ? std::string_view("0") : entry.substr(first_digit);
    if (digits.size() > (hex ? 8U : 10U)) {
        // Too many significant digits, unless a character that is no digit
        // makes the entry invalid anyway.
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, hex ? 16 : 10);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (hex) {
        const auto pattern = static_cast<std::uint32_t>(magnitude);
        return static_cast<std::int32_t>(negative ? 0U - pattern : pattern);
    }
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude)
                                        : static_cast<std::int64_t>(magnitude);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Reads one entry from the text at position, moving position past it.
Expected reference_entry(std::string_view text, std::size_t& position) {
    while (position < text.size() && is_blank(text[position])) ++position;
    if (position == text.size()) return {YearEntry::Outcome::end_of_input, 0};
    const std::size_t start = position;
    while (position < text.size() && !is_blank(text[position]) &&
           position - start < almanac::MAX_ENTRY_LENGTH) {
        ++position;
    }
    const std::string_view entry = text.substr(start, position - start);
    // The rest of the entry's line, its line end included, is discarded.
    while (position < text.size() && text[position++] != '\n') {
    }
    const auto value = reference_value(entry);
    if (!value) return {YearEntry::Outcome::invalid, 0};
    return {YearEntry::Outcome::year, *value};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    almanac::testing_support::FakeConsole console(text);
    std::size_t position = 0;
    while (true) {
        const YearEntry entry = almanac::read_year(console);
        const Expected expected = reference_entry(text, position);
        if (entry.outcome != expected.outcome || entry.year != expected.year ||
            console.unread().size() != text.size() - position || !console.screen.empty()) {
            std::abort();
        }
        if (entry.outcome == YearEntry::Outcome::end_of_input) return 0;
    }
}
