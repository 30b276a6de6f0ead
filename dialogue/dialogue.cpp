#include "dialogue/dialogue.hpp"

#include <array>
#include <cassert>

#include "console/console.hpp"
#include "console/exit_status.hpp"
#include "report/report.hpp"

namespace almanac {
namespace {

constexpr std::uint16_t DIALOGUE_UNIT = 0x0001;
// Keeps extended keys at 128 and above, so that their scan codes can't be taken for the letters Y
// (89) and y (121).
constexpr std::int16_t EXTENDED_KEY_BASE = 128;

// A failure's site names this unit and the source line that detected it.
constexpr RuntimeErrorSite site_at(int line) {
    return {DIALOGUE_UNIT, static_cast<std::uint16_t>(line)};
}

// Control characters count as blanks, line ends and tabs among them. Without the cast, characters
// from 0x80 up would be negative where char is signed, and so blank.
constexpr bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

constexpr int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two's complement pattern of up to 32 significant bits; leading zeros free.
std::optional<std::uint32_t> parse_hex_pattern(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = hex_digit_value(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so value is below 2^32 before the next multiplication and 64
        // bits can't overflow.
        if (value > 0xFFFFFFFFU) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Magnitude of a decimal entry; anything past 2^31 is refused on the spot.
std::optional<std::uint64_t> parse_decimal_magnitude(std::string_view digits) {
    // One more than the largest positive year, because -2147483648 has this magnitude;
    // parse_year_entry refuses it without the minus.
    constexpr std::uint64_t limit = std::uint64_t{1} << 31;
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit) return std::nullopt;
    }
    return value;
}

// Whether a text has neither a line break nor a backspace, so that it can
// go out as a plain run without being searched for them.
constexpr bool is_plain(std::string_view text) {
    return text.find_first_of("\n\b") == std::string_view::npos;
}
static_assert(is_plain(TITLE_TEXT) && is_plain(ERA_TEXT) && is_plain(DEVIATION_TEXT) &&
              is_plain(YEAR_PROMPT) && is_plain(REPEAT_QUESTION));

}  // namespace

std::optional<std::int32_t> parse_year_entry(std::string_view entry) {
    const bool negative = !entry.empty() && entry.front() == '-';
    // Takes off one sign only: the second one of "--5" then fails as a digit.
    if (!entry.empty() && (entry.front() == '-' || entry.front() == '+')) entry.remove_prefix(1);

    if (!entry.empty() && entry.front() == '$') {
        const auto pattern = parse_hex_pattern(entry.substr(1));
        if (!pattern) return std::nullopt;
        // Unsigned negation wraps, so -$80000000 stays -2147483648.
        const std::uint32_t bits = negative ? 0U - *pattern : *pattern;
        // "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1.
        return static_cast<std::int32_t>(bits);
    }

    const auto magnitude = parse_decimal_magnitude(entry);
    if (!magnitude) return std::nullopt;
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

YearEntry read_year(Console& console) {
    constexpr YearEntry end_of_input{YearEntry::Outcome::end_of_input, 0};
    std::optional<char> c = console.read_entry_char();
    while (c && is_blank(*c)) c = console.read_entry_char();
    if (!c) return end_of_input;

    std::array<char, MAX_ENTRY_LENGTH> entry{};
    std::size_t length = 0;
    bool line_ended = false;
    while (true) {
        entry[length++] = *c;
        if (length == MAX_ENTRY_LENGTH) break;
        c = console.read_entry_char();
        if (!c) {
            // Input that ends right after an entry still yields that entry, with nothing left to
            // discard.
            line_ended = true;
            break;
        }
        if (is_blank(*c)) {
            // Only a line feed uses up the line. After "1990 abc" the blank ends the entry, and "
            // abc" without its blank is still to be discarded.
            line_ended = *c == '\n';
            break;
        }
    }
    if (!line_ended) console.discard_entry_line();

    const auto year = parse_year_entry({entry.data(), length});
    if (!year) return {YearEntry::Outcome::invalid, 0};
    return {YearEntry::Outcome::year, *year};
}

std::optional<std::int16_t> read_answer_key(Console& console) {
    const auto key = console.read_key();
    if (!key) return std::nullopt;
    if (*key != 0) return static_cast<std::int16_t>(*key);
    // A code of 0 announces an extended key, whose scan code follows: 0 then 59 gives 187.
    const auto scan = console.read_key();
    if (!scan) return std::nullopt;
    return static_cast<std::int16_t>(EXTENDED_KEY_BASE + *scan);
}

int run_dialogue(Console& console) {
    for (const std::string_view text : {TITLE_TEXT, ERA_TEXT, DEVIATION_TEXT}) {
        console.write_plain(text);
        console.write_line_break();
    }
    while (true) {
        console.write_plain(YEAR_PROMPT);
        console.write_line_break();

        const YearEntry entry = read_year(console);
        if (entry.outcome == YearEntry::Outcome::end_of_input) return NORMAL_END;
        if (entry.outcome == YearEntry::Outcome::invalid) {
            console.report_runtime_error(INVALID_ENTRY_ERROR, site_at(__LINE__));
            return INVALID_ENTRY_ERROR;
        }

        console.write_line_break();
        report_year(console, entry.year);
        console.write_line_break();

        console.write_plain(REPEAT_QUESTION);
        console.write_line_break();
        const auto answer = read_answer_key(console);
        if (!answer || (*answer != 'Y' && *answer != 'y')) return NORMAL_END;
    }
}

}  // namespace almanac
