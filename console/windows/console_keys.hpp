// The keys of a Windows console's key presses, as the line editor and the
// key read take them: a character as its UTF-8 bytes, from UTF-16 (a
// surrogate pair as one character); any other key but a modifier as an
// extended key with its scan code; a key pressed with Alt as an extended
// key without a scan code, as a terminal's Alt prefix is decoded. AltGr
// (Ctrl and Alt together) types characters on many layouts: those are
// characters.
#pragma once

#include <optional>

#include "console/keys.hpp"
#include "console/windows/io.hpp"

namespace almanac::windows {

class ConsoleKeys {
public:
    // The key of a key press, if it makes one; a surrogate's first half
    // waits for its second.
    std::optional<Key> take(const KEY_EVENT_RECORD& event);

private:
    wchar_t high_surrogate_ = 0;
};

}  // namespace almanac::windows
