#!/usr/bin/python3
"""Writes console/character_width_table.hpp, the columns a character takes
on a terminal, from the Unicode Character Database as Debian's unicode-data
package installs it: two for East Asian Wide and Fullwidth characters and
for those shown as emoji by default, none for combining marks and the
invisible format characters, one for the rest.

    tools/character_widths.py [UCD_FOLDER]   (default /usr/share/unicode)
"""
import pathlib
import re
import sys

ucd = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode")
out = pathlib.Path(__file__).resolve().parent.parent / "console" / "character_width_table.hpp"

# The Arabic letter mark, the Mongolian vowel separator, zero-width spaces
# and joiners, direction marks and embeddings, the word joiner and invisible
# operators, the byte-order mark, the interlinear annotation marks.
INVISIBLE_FORMAT = [(0x061C, 0x061C), (0x180E, 0x180E), (0x200B, 0x200F), (0x2028, 0x202E),
                    (0x2060, 0x2064), (0x2066, 0x206F), (0xFEFF, 0xFEFF),
                    (0xFFF9, 0xFFFB)]
# Hangul vowels and final consonants, which join the syllable's lead.
CONJOINING_JAMO = [(0x1160, 0x11FF), (0xD7B0, 0xD7FF)]
# Unassigned code points that East Asian Width counts wide.
WIDE_BY_DEFAULT = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]


def property_ranges(path, wanted):
    """The code point ranges of a property file whose value is in wanted."""
    ranges = []
    for line in path.read_text(encoding="utf-8").splitlines():
        fields = line.split("#", 1)[0].split(";")
        if len(fields) < 2 or fields[1].strip() not in wanted:
            continue
        first, _, last = fields[0].strip().partition("..")
        ranges.append((int(first, 16), int(last or first, 16)))
    return ranges


def category_ranges(path, wanted):
    """The code points of UnicodeData.txt whose general category is in wanted."""
    ranges, first = [], None
    for line in path.read_text(encoding="utf-8").splitlines():
        fields = line.split(";")
        code, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            first = code
            continue
        start = first if name.endswith(", Last>") else code
        first = None
        if category in wanted:
            ranges.append((start, code))
    return ranges


def widths():
    width = {}
    for first, last in (WIDE_BY_DEFAULT + property_ranges(ucd / "EastAsianWidth.txt", {"W", "F"})
                        + property_ranges(ucd / "emoji" / "emoji-data.txt", {"Emoji_Presentation"})):
        width.update((c, 2) for c in range(first, last + 1))
    for first, last in (category_ranges(ucd / "UnicodeData.txt", {"Mn", "Me"})
                        + INVISIBLE_FORMAT + CONJOINING_JAMO):
        width.update((c, 0) for c in range(first, last + 1))
    return width


def ranges_of(width):
    ranges = []
    for c in sorted(width):
        if ranges and ranges[-1][1] == c - 1 and ranges[-1][2] == width[c]:
            ranges[-1][1] = c
        else:
            ranges.append([c, c, width[c]])
    return ranges


def version():
    text = (ucd / "EastAsianWidth.txt").read_text(encoding="utf-8")
    return re.search(r"EastAsianWidth-([0-9.]+)\.txt", text).group(1)


def main():
    ranges = ranges_of(widths())
    rows = "\n".join(f"    {{0x{first:05X}, 0x{last:05X}, {w}}}," for first, last, w in ranges)
    out.write_text(f"""\
// Written by tools/character_widths.py from the Unicode Character Database
// {version()}; do not edit. The characters that do not take one column on a
// terminal, in ranges sorted by their first code point: 2 for East Asian
// Wide and Fullwidth ones and emoji shown as such by default, 0 for
// combining marks, invisible format characters and conjoining Hangul jamo.
#pragma once

#include <array>

namespace almanac {{

struct WidthRange {{
    char32_t first;
    char32_t last;
    int width;
}};

inline constexpr std::array<WidthRange, {len(ranges)}> CHARACTER_WIDTHS{{{{
{rows}
}}}};

}}  // namespace almanac
""", encoding="utf-8")


if __name__ == "__main__":
    main()
