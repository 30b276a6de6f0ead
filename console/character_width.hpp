// The columns a character takes on a terminal.
#pragma once

#include <string_view>

namespace almanac {

// The columns a Unicode character takes, from its East Asian width and
// emoji presentation: 2 for a wide one, 0 for a combining mark or an
// invisible format character, else 1.
int unicode_width(char32_t c);

// The columns the UTF-8 form of one character takes; 1 for bytes that are
// no whole character, as a terminal shows one in their place.
int utf8_width(std::string_view bytes);

// The columns a character takes as the platform's console shows it (on
// POSIX the user's locale decides whether it is read as UTF-8): 1, 2 for a
// wide one, 0 for a combining one.
int character_width(std::string_view bytes);

}  // namespace almanac
