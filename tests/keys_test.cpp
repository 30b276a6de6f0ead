#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.hpp"

namespace almanac {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Keys, DecodesWholeSequencesIntoOneKey) {
    struct Case {
        std::string bytes;
        bool more_may_follow;
        std::size_t consumed;
        std::uint8_t code;
        std::uint8_t scan_code;
    };
    const Case cases[] = {
        {"y", true, 1, 'y', 0},
        {"yn", true, 1, 'y', 0},
        {std::string("\0", 1), true, 1, 0, scan::ctrl_2},
        {"\x1b", true, 0, 0, 0},  // may be the start of a sequence
        {"\x1b", false, 1, 27, 0},  // a lone Esc
        {"\x1b[A", true, 3, 0, scan::up},
        {"\x1b[B", true, 3, 0, scan::down},
        {"\x1b[C", true, 3, 0, scan::right},
        {"\x1b[Dy", true, 3, 0, scan::left},
        {"\x1bOA", true, 3, 0, scan::up},
        {"\x1bOP", true, 3, 0, scan::f1},
        {"\x1b[H", true, 3, 0, scan::home},
        {"\x1b[4~", true, 4, 0, scan::end},
        {"\x1b[3~", true, 4, 0, scan::del},
        {"\x1b[6~", true, 4, 0, scan::page_down},
        {"\x1b[15~", true, 5, 0, static_cast<std::uint8_t>(scan::f1 + 4)},
        {"\x1b[21~", true, 5, 0, static_cast<std::uint8_t>(scan::f1 + 9)},
        {"\x1b[24~", true, 5, 0, scan::f12},
        {"\x1b[1;5A", true, 6, 0, scan::up},  // with a modifier
        {"\x1b[[B", true, 4, 0, static_cast<std::uint8_t>(scan::f1 + 1)},  // Linux console F2
        {"\x1b[", true, 0, 0, 0},
        {"\x1b[1;5", true, 0, 0, 0},
        {"\x1b[", false, 2, 0, scan::unknown},
        {"\x1b[1;5", false, 5, 0, scan::unknown},
        {"\x1bO", false, 2, 0, scan::unknown},
        {"\x1b[99~", true, 5, 0, scan::unknown},
        {"\x1b[1\x03", true, 3, 0, scan::unknown},  // broken off by a control byte
        {"\x1bx", true, 2, 0, scan::unknown},       // Meta-x
        {"\x1b\x1b", true, 2, 0, scan::unknown},
        {"\x1b[" + std::string(30, '1'), true, MAX_KEY_SEQUENCE, 0, scan::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes) + (c.more_may_follow ? " more" : " complete"));
        const DecodedKey key = decode_key(bytes_of(c.bytes), c.more_may_follow);
        EXPECT_EQ(key.consumed, c.consumed);
        if (key.consumed == 0) continue;
        EXPECT_EQ(key.code, c.code);
        EXPECT_EQ(key.scan, c.scan_code);
    }
}

TEST(Keys, EmptyInputNeedsMore) {
    EXPECT_EQ(decode_key({}, false).consumed, 0u);
}

}  // namespace
}  // namespace almanac
