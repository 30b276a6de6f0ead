// The dialogue: start-up texts, the year prompt and entry, the walk over the
// year, and the repeat question.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>


namespace almanac {

class Console;

inline constexpr std::string_view TITLE_TEXT =
    "almanac - full and new moons, equinoxes and solstices of any year";
inline constexpr std::string_view ERA_TEXT =
    "Years before Christ are considered as the Gregorian calendar";
inline constexpr std::string_view DEVIATION_TEXT =
    "There may be a deviation of one day in the data, Jerusalem solar time";
inline constexpr std::string_view YEAR_PROMPT = "Enter year (Enter 1 before Christ as -1, etc)";
inline constexpr std::string_view REPEAT_QUESTION = "Do you want to enter another year (Y/N)?";

inline constexpr std::size_t MAX_ENTRY_LENGTH = 32;

// Returns the year an entry stands for: an optional sign, then decimal digits
// from -2147483648 to 2147483647, or "$" and hexadecimal digits of up to 32
// significant bits read as two's complement. Nothing for any other entry.
std::optional<std::int32_t> parse_year_entry(std::string_view entry);

struct YearEntry {
    enum class Outcome : std::uint8_t { year, invalid, end_of_input };
    Outcome outcome;
    std::int32_t year;
};

// Reads the next entry from line entry: skips blanks and line ends, takes up
// to 32 characters above the blank, and discards the rest of their line.
YearEntry read_year(Console& console);

// Returns the next key: its code, or 128 plus the scan code of an extended
// key, both of whose codes are consumed. Nothing at the end of input.
std::optional<std::int16_t> read_answer_key(Console& console);

// Runs the whole dialogue; returns the exit status (0 after a normal end or
// at the end of input, 106 after an invalid year entry).
int run_dialogue(Console& console);

}  // namespace almanac
