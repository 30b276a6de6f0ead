#include "console/windows/input_text.hpp"

#include <algorithm>
#include <array>

namespace almanac::windows {
namespace {

constexpr std::array<std::uint8_t, 3> UTF8_MARK{0xEF, 0xBB, 0xBF};
constexpr std::array<std::uint8_t, 2> UTF16_MARK{0xFF, 0xFE};

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& mark) {
    return bytes.size() >= N && std::equal(mark.begin(), mark.end(), bytes.begin());
}

template <std::size_t N>
bool begins(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& mark) {
    return bytes.size() < N && std::equal(bytes.begin(), bytes.end(), mark.begin());
}

std::size_t put_utf8(char32_t c, std::span<std::uint8_t> out) {
    const auto at = [&out](std::size_t i, unsigned value) { out[i] = static_cast<std::uint8_t>(value); };
    if (c < 0x80) {
        at(0, c);
        return 1;
    }
    if (c < 0x800) {
        at(0, 0xC0 | (c >> 6));
        at(1, 0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        at(0, 0xE0 | (c >> 12));
        at(1, 0x80 | ((c >> 6) & 0x3F));
        at(2, 0x80 | (c & 0x3F));
        return 3;
    }
    at(0, 0xF0 | (c >> 18));
    at(1, 0x80 | ((c >> 12) & 0x3F));
    at(2, 0x80 | ((c >> 6) & 0x3F));
    at(3, 0x80 | (c & 0x3F));
    return 4;
}

constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

InputStart input_start(std::span<const std::uint8_t> first) {
    if (starts_with(first, UTF16_MARK)) return {InputEncoding::utf16, UTF16_MARK.size()};
    if (starts_with(first, UTF8_MARK)) return {InputEncoding::utf8, UTF8_MARK.size()};
    return {InputEncoding::utf8, 0};
}

bool may_begin_mark(std::span<const std::uint8_t> first) {
    return !first.empty() && (begins(first, UTF8_MARK) || begins(first, UTF16_MARK));
}

std::size_t Utf16Decoder::unit(char16_t u, std::span<std::uint8_t> out) {
    std::size_t written = 0;
    if (high_surrogate_ != 0) {
        const char16_t high = high_surrogate_;
        high_surrogate_ = 0;
        if (is_low_surrogate(u)) {
            return put_utf8(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (u - 0xDC00U), out);
        }
        written = put_utf8(REPLACEMENT, out);
    }
    if (is_high_surrogate(u)) {
        high_surrogate_ = u;
        return written;
    }
    return written + put_utf8(is_low_surrogate(u) ? REPLACEMENT : u, out.subspan(written));
}

std::size_t Utf16Decoder::decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    std::size_t written = 0;
    for (const std::uint8_t byte : in) {
        if (!has_low_byte_) {
            low_byte_ = byte;
            has_low_byte_ = true;
            continue;
        }
        has_low_byte_ = false;
        written += unit(static_cast<char16_t>(low_byte_ | (byte << 8)), out.subspan(written));
    }
    return written;
}

std::size_t Utf16Decoder::finish(std::span<std::uint8_t> out) {
    const bool left = has_low_byte_ || high_surrogate_ != 0;
    has_low_byte_ = false;
    high_surrogate_ = 0;
    return left ? put_utf8(REPLACEMENT, out) : 0;
}

}  // namespace almanac::windows
