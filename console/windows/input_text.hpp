// Stream input as Windows programs write text files: UTF-8, maybe with a
// byte-order mark (Notepad's), or UTF-16 little-endian with its mark
// (PowerShell 5's ">"). The mark is dropped and UTF-16 is read as UTF-8, so
// the dialogue reads the same bytes whichever way the file was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace almanac::windows {

enum class InputEncoding : std::uint8_t { utf8, utf16 };

// How the input is written, from its first bytes (all of them, or 3 if
// there are more): UTF-16 after FF FE, else UTF-8; and how many bytes of
// the mark to drop.
struct InputStart {
    InputEncoding encoding;
    std::size_t mark;
};
InputStart input_start(std::span<const std::uint8_t> first);
// Whether the bytes so far may yet begin a mark, so that more must be read
// before deciding.
bool may_begin_mark(std::span<const std::uint8_t> first);

// UTF-16 little-endian as UTF-8, across reads: a unit or a surrogate pair
// cut off at the end of one read goes on in the next. A surrogate without
// its other half is U+FFFD, as is a last lone byte.
class Utf16Decoder {
public:
    // The most bytes the UTF-8 of `size` bytes of UTF-16 (with what was
    // left from before) takes.
    static constexpr std::size_t most_written(std::size_t size) { return (size + 3) / 2 * 3 + 3; }

    // Writes the UTF-8 of `in` to `out`, which has room for most_written;
    // how many bytes.
    std::size_t decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
    // At the end of input: what is left, written to `out` (room for 3).
    std::size_t finish(std::span<std::uint8_t> out);

private:
    std::size_t unit(char16_t u, std::span<std::uint8_t> out);

    std::uint8_t low_byte_ = 0;
    bool has_low_byte_ = false;
    char16_t high_surrogate_ = 0;
};

}  // namespace almanac::windows
