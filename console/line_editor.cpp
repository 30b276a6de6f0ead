#include "console/line_editor.hpp"

#include <algorithm>
#include <cstring>

namespace almanac {
namespace {

constexpr std::uint8_t BACKSPACE_KEY = 8;
constexpr std::uint8_t DELETE_KEY = 127;

}  // namespace

void LineEditor::begin(EditingCharacters characters, std::size_t width) {
    editing_ = characters;
    width_ = std::min(width, MAX_WIDTH);
    bytes_used_ = 0;
    characters_ = 0;
}

LineEditor::Edit LineEditor::take(const Key& key) {
    if (key.extended) return {0, {}, false};
    const std::uint8_t code = key.code();
    const bool control = code < ' ' || code == DELETE_KEY;
    if (control && key.paste == Paste::text) return {0, {}, false};
    if (code == '\r' || code == '\n') return {0, {}, true};
    const auto is = [code](std::uint8_t special) { return special != 0 && code == special; };
    if (is(editing_.kill)) return {erase_to(0), {}, false};
    if (is(editing_.word_erase)) return {erase_to(word_start()), {}, false};
    if (code == BACKSPACE_KEY || code == DELETE_KEY || is(editing_.erase)) {
        return {erase_to(characters_ == 0 ? 0 : characters_ - 1), {}, false};
    }
    if (control || characters_ >= width_) return {0, {}, false};
    const std::string_view typed = key.text();
    std::memcpy(bytes_.data() + bytes_used_, typed.data(), typed.size());
    bytes_used_ += typed.size();
    lengths_[characters_++] = static_cast<std::uint8_t>(typed.size());
    return {0, typed, false};
}

// Back from the end, character by character: blanks, then the word.
std::size_t LineEditor::word_start() const {
    std::size_t keep = characters_;
    std::size_t end = bytes_used_;
    const auto last_is_blank = [&] { return bytes_[end - lengths_[keep - 1]] == ' '; };
    while (keep > 0 && last_is_blank()) end -= lengths_[--keep];
    while (keep > 0 && !last_is_blank()) end -= lengths_[--keep];
    return keep;
}

std::size_t LineEditor::erase_to(std::size_t keep) {
    const std::size_t erased = characters_ - keep;
    while (characters_ > keep) bytes_used_ -= lengths_[--characters_];
    return erased;
}

}  // namespace almanac
