#include "console/line_editor.hpp"

#include <algorithm>
#include <cstring>

namespace almanac {
namespace {

constexpr std::uint8_t BACKSPACE_KEY = 8;
constexpr std::uint8_t DELETE_KEY = 127;
constexpr std::string_view STAND_IN = "?";  // shown for a byte or form that is no character

}  // namespace

void LineEditor::begin(EditingCharacters characters, std::size_t width) {
    bytes_used_ = 0;
    characters_ = 0;
    columns_ = 0;
    adapt(characters, width);
}

void LineEditor::adapt(EditingCharacters characters, std::size_t width) {
    editing_ = characters;
    // Never below the columns already taken, so begin clears columns_ before it calls this.
    width_ = std::max(std::min(width, MAX_WIDTH), columns_);
}

LineEditor::Edit LineEditor::take(const Key& key, int width) {
    if (key.extended) return {0, {}, 0, false};
    const std::uint8_t code = key.code();
    const bool control = code < ' ' || code == DELETE_KEY;
    if (control && key.paste == Paste::text) return {0, {}, 0, false};
    if (code == '\r' || code == '\n') return {0, {}, 0, true};
    const auto is = [code](std::uint8_t special) { return special != 0 && code == special; };
    if (is(editing_.kill)) return {erase_to(0), {}, 0, false};
    if (is(editing_.word_erase)) return {erase_to(word_start()), {}, 0, false};
    if (code == BACKSPACE_KEY || code == DELETE_KEY || is(editing_.erase)) {
        return {erase_to(characters_ == 0 ? 0 : characters_ - 1), {}, 0, false};
    }
    // A UTF-8 form cut off before its last byte is no character either.
    const std::uint8_t continuations = continuations_after(code);
    const bool character = code < 0x80 || (continuations > 0 && key.length == 1 + continuations);
    const std::string_view typed = character ? key.text() : STAND_IN;
    const auto columns = character ? static_cast<std::size_t>(std::max(width, 0)) : 1;
    const bool joins = columns == 0 && characters_ > 0;
    if (control || (!joins && characters_ == MAX_WIDTH) || columns_ + columns > width_ ||
        bytes_used_ + typed.size() > bytes_.size()) {
        return {0, {}, 0, false};
    }
    std::memcpy(bytes_.data() + bytes_used_, typed.data(), typed.size());
    bytes_used_ += typed.size();
    columns_ += columns;
    if (joins) {
        lengths_[characters_ - 1] = static_cast<std::uint16_t>(lengths_[characters_ - 1] + typed.size());
    } else {
        lengths_[characters_] = static_cast<std::uint16_t>(typed.size());
        widths_[characters_++] = static_cast<std::uint8_t>(columns);
    }
    return {0, typed, static_cast<int>(columns), false};
}

// Back from the end, character by character: blanks, then the word.
std::size_t LineEditor::word_start() const {
    std::size_t keep = characters_;
    std::size_t end = bytes_used_;
    // Tests a character's first byte. From "ab cd " the first loop leaves 5 characters and the
    // second 3, so "ab " is kept.
    const auto last_is_blank = [&] { return bytes_[end - lengths_[keep - 1]] == ' '; };
    while (keep > 0 && last_is_blank()) end -= lengths_[--keep];
    while (keep > 0 && !last_is_blank()) end -= lengths_[--keep];
    return keep;
}

// Takes characters back from the end down to keep; returns their columns.
std::size_t LineEditor::erase_to(std::size_t keep) {
    std::size_t erased = 0;
    while (characters_ > keep) {
        // The decrement comes first, so both lookups use the removed character's index.
        bytes_used_ -= lengths_[--characters_];
        erased += widths_[characters_];
    }
    columns_ -= erased;
    return erased;
}

}  // namespace almanac
