#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/keys.hpp"

namespace almanac {
namespace {

// A key as the test names it, with the bytes it took.
struct Decoded {
    std::string bytes;
    std::string key;  // "Up", "Esc", "Alt", "F5", "ext 0", or the character's text

    friend bool operator==(const Decoded&, const Decoded&) = default;
    friend void PrintTo(const Decoded& d, std::ostream* out) {
        *out << testing::PrintToString(d.bytes) << " -> " << testing::PrintToString(d.key);
    }
};

std::string name_of(const Key& key) {
    if (key.paste == Paste::begins) return "paste";
    if (key.paste == Paste::ends) return "end of paste";
    if (key.paste == Paste::text) return "pasted " + std::string(key.text());
    if (!key.extended) return key.code() == ESCAPE ? "Esc" : std::string(key.text());
    switch (key.scan) {
        case scan::up: return "Up";
        case scan::left: return "Left";
        case scan::del: return "Delete";
        case scan::home: return "Home";
        case scan::f1: return "F1";
        case scan::f1 + 1: return "F2";
        case scan::f1 + 4: return "F5";
        case scan::f12: return "F12";
        case scan::ctrl_2: return "Ctrl-2";
        default: return "ext " + std::to_string(key.scan);
    }
}

// Feeds the bytes one at a time; with finished, nothing more comes after
// them. Every byte must land in exactly one key or in the one left pending.
std::vector<Decoded> decode(const std::string& bytes, bool finished) {
    KeyDecoder decoder;
    std::vector<Decoded> keys;
    std::string taken;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        const KeyDecoder::Step step = decoder.feed(byte);
        if (step.byte_used) {
            taken += bytes[i];
            ++i;
        }
        if (step.key) {
            keys.push_back({taken, name_of(*step.key)});
            taken.clear();
        }
    }
    if (finished) {
        if (const auto key = decoder.finish()) keys.push_back({taken, name_of(*key)});
        EXPECT_FALSE(decoder.pending());
    } else if (!taken.empty()) {
        EXPECT_TRUE(decoder.pending());
        keys.push_back({taken, "(waiting)"});
    }
    return keys;
}

TEST(Keys, EachKeyTakesItsWholeSequence) {
    struct Case {
        std::string bytes;
        bool finished;
        std::vector<Decoded> keys;
    };
    const std::string csi_20_digits = "\x1b[" + std::string(20, '1') + "~";
    const Case cases[] = {
        {"yn", true, {{"y", "y"}, {"n", "n"}}},
        {"\xc3\xa9y", true, {{"\xc3\xa9", "\xc3\xa9"}, {"y", "y"}}},        // é, then y
        {"\xe2\x82\xac", true, {{"\xe2\x82\xac", "\xe2\x82\xac"}}},           // €
        {"\xf0\x9f\x8c\x95", true, {{"\xf0\x9f\x8c\x95", "\xf0\x9f\x8c\x95"}}},  // a full moon
        {"\xa9" "a", true, {{"\xa9", "\xa9"}, {"a", "a"}}},                   // no character starts so
        {"\xc3y", true, {{"\xc3", "\xc3"}, {"y", "y"}}},                      // broken off
        {"\xc3", false, {{"\xc3", "(waiting)"}}},
        // No overlong form, surrogate or code point past U+10FFFF is one
        // character: each of its bytes is a key, as the terminal shows it.
        {"\xe0\x80\x80", true, {{"\xe0", "\xe0"}, {"\x80", "\x80"}, {"\x80", "\x80"}}},
        {"\xed\xa0\x80", true, {{"\xed", "\xed"}, {"\xa0", "\xa0"}, {"\x80", "\x80"}}},
        {"\xf0\x8f\xbf\xbf", true,
         {{"\xf0", "\xf0"}, {"\x8f", "\x8f"}, {"\xbf", "\xbf"}, {"\xbf", "\xbf"}}},
        {"\xf4\x90\x80\x80", true,
         {{"\xf4", "\xf4"}, {"\x90", "\x90"}, {"\x80", "\x80"}, {"\x80", "\x80"}}},
        {"\xe0\xa0\x80", true, {{"\xe0\xa0\x80", "\xe0\xa0\x80"}}},              // U+0800
        {"\xed\x9f\xbf", true, {{"\xed\x9f\xbf", "\xed\x9f\xbf"}}},              // U+D7FF
        {"\xf0\x90\x80\x80", true, {{"\xf0\x90\x80\x80", "\xf0\x90\x80\x80"}}},  // U+10000
        {"\xf4\x8f\xbf\xbf", true, {{"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"}}},  // U+10FFFF
        {std::string("\0", 1), true, {{std::string("\0", 1), "Ctrl-2"}}},
        {"\x1b", false, {{"\x1b", "(waiting)"}}},
        {"\x1b", true, {{"\x1b", "Esc"}}},                                    // a lone Esc
        {"\x1b[Ay", true, {{"\x1b[A", "Up"}, {"y", "y"}}},
        {"\x1bOA", true, {{"\x1bOA", "Up"}}},
        {"\x1bOP", true, {{"\x1bOP", "F1"}}},
        {"\x1b[1;5A", true, {{"\x1b[1;5A", "Up"}}},                           // with a modifier
        {"\x1b[3~", true, {{"\x1b[3~", "Delete"}}},
        {"\x1b[24~", true, {{"\x1b[24~", "F12"}}},
        {"\x1b[[B", true, {{"\x1b[[B", "F2"}}},                              // the Linux console
        {"\x1b[?1;2c", true, {{"\x1b[?1;2c", "ext 0"}}},
        {csi_20_digits + "y", true, {{csi_20_digits, "ext 0"}, {"y", "y"}}},
        {"\x1b\x1b[A", true, {{"\x1b\x1b[A", "ext 0"}}},                      // Alt+Up
        {"\x1b\x1bOA", true, {{"\x1b\x1bOA", "ext 0"}}},
        {"\x1bx", true, {{"\x1bx", "ext 0"}}},                                // Alt-x
        {"\x1b\xc3\xa9", true, {{"\x1b\xc3\xa9", "ext 0"}}},                  // Alt-é
        {"\x1b\x1b", true, {{"\x1b\x1b", "ext 0"}}},                          // Alt-Esc
        {"\x1b\x1b\x1b[A", true, {{"\x1b\x1b", "ext 0"}, {"\x1b[A", "Up"}}},
        {"\x1b[1;5", false, {{"\x1b[1;5", "(waiting)"}}},
        {"\x1b[1;5", true, {{"\x1b[1;5", "ext 0"}}},
        {"\x1b[1\x03", true, {{"\x1b[1", "ext 0"}, {"\x03", "\x03"}}},        // broken off by Ctrl-C
        {"\x1bO", true, {{"\x1bO", "ext 0"}}},
        {"\x1b[M !!y", true, {{"\x1b[M !!", "ext 0"}, {"y", "y"}}},            // an X10 mouse report
        {"\x1b[M\x1b[A", true, {{"\x1b[M\x1b[A", "ext 0"}}},                 // its bytes are any
        {"\x1b[M !", true, {{"\x1b[M !", "ext 0"}}},
        {"\x1b[1;2My", true, {{"\x1b[1;2M", "ext 0"}, {"y", "y"}}},           // not one
        // In a paste the start of anything but its end (ESC, ESC [) is
        // dropped; the rest is text.
        {"\x1b[200~y\x1b[A\xc3\xa9\x1b[201~n", true,
         {{"\x1b[200~", "paste"}, {"y", "pasted y"}, {"\x1b[A", "pasted A"}, {"\xc3\xa9", "pasted \xc3\xa9"}, {"\x1b[201~", "end of paste"}, {"n", "n"}}},
        {"\x1b[200~\x1b[20y\x1b[201~", true,                                  // a broken-off end
         {{"\x1b[200~", "paste"}, {"\x1b[20y", "pasted y"}, {"\x1b[201~", "end of paste"}}},
        {"\x1b[200~a", true, {{"\x1b[200~", "paste"}, {"a", "pasted a"}, {"", "end of paste"}}},
        {"\x1b[200~a", false, {{"\x1b[200~", "paste"}, {"a", "pasted a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes) + (c.finished ? " finished" : " more may come"));
        EXPECT_EQ(decode(c.bytes, c.finished), c.keys);
    }
}

// The scan codes are the PC keyboard's, which a program that reads an
// extended key's second code compares with: each key as a terminal sends it,
// in each of its forms, and the number it must give.
TEST(Keys, ExtendedKeysGiveThePcScanCodes) {
    struct Case {
        std::string bytes;
        int scan;
    };
    const Case cases[] = {
        {"\x1bOP", 59}, {"\x1bOQ", 60}, {"\x1bOR", 61}, {"\x1bOS", 62},          // F1 to F4
        {"\x1b[11~", 59}, {"\x1b[15~", 63}, {"\x1b[17~", 64}, {"\x1b[21~", 68},  // F1, F5, F6, F10
        {"\x1b[23~", 133}, {"\x1b[24~", 134},                                 // F11, F12
        {"\x1b[H", 71}, {"\x1bOH", 71}, {"\x1b[1~", 71}, {"\x1b[7~", 71},         // Home
        {"\x1b[A", 72}, {"\x1bOA", 72},                                        // Up
        {"\x1b[5~", 73},                                                        // Page Up
        {"\x1b[D", 75}, {"\x1b[C", 77},                                        // Left, Right
        {"\x1b[F", 79}, {"\x1bOF", 79}, {"\x1b[4~", 79}, {"\x1b[8~", 79},         // End
        {"\x1b[B", 80},                                                         // Down
        {"\x1b[6~", 81}, {"\x1b[2~", 82}, {"\x1b[3~", 83},                      // Page Down, Insert, Delete
        {std::string("\0", 1), 3},                                              // Ctrl-2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        KeyDecoder decoder;
        std::optional<Key> key;
        for (const char byte : c.bytes) {
            ASSERT_FALSE(key.has_value());
            key = decoder.feed(static_cast<std::uint8_t>(byte)).key;
        }
        ASSERT_TRUE(key.has_value());
        EXPECT_TRUE(key->extended);
        EXPECT_EQ(key->code(), 0);
        EXPECT_EQ(key->scan, c.scan);
        EXPECT_FALSE(decoder.pending());
    }
}

TEST(Keys, ReadCodes) {
    KeyDecoder decoder;
    const auto e_acute = [&] {
        decoder.feed(0xC3);
        return decoder.feed(0xA9).key;
    }();
    ASSERT_TRUE(e_acute.has_value());
    EXPECT_EQ(e_acute->code(), 0xC3);  // neither "Y" nor "y"
    const auto up = [&] {
        for (const char c : std::string("\x1b[")) decoder.feed(static_cast<std::uint8_t>(c));
        return decoder.feed('A').key;
    }();
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(up->code(), 0);
    EXPECT_EQ(up->scan, scan::up);
    EXPECT_FALSE(decoder.finish().has_value());
}

}  // namespace
}  // namespace almanac
