// Stream input as Windows programs write text: the mark dropped, UTF-16 read
// as UTF-8, whatever the reads cut it into.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/windows/input_text.hpp"

namespace almanac::windows {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The text the dialogue reads from input that comes in the given reads.
std::string text_of(const std::vector<std::string>& reads) {
    std::string all;
    for (const std::string& r : reads) all += r;
    std::string first = all.substr(0, 3);
    const InputStart start = input_start(bytes_of(first));
    std::string rest = all.substr(start.mark);
    if (start.encoding == InputEncoding::utf8) return rest;
    Utf16Decoder decoder;
    std::string text;
    std::size_t skipped = start.mark;
    for (const std::string& r : reads) {
        const std::string part = r.substr(std::min(skipped, r.size()));
        skipped -= std::min(skipped, r.size());
        std::vector<std::uint8_t> out(Utf16Decoder::most_written(part.size()));
        text.append(reinterpret_cast<const char*>(out.data()), decoder.decode(bytes_of(part), out));
    }
    std::vector<std::uint8_t> out(3);
    text.append(reinterpret_cast<const char*>(out.data()), decoder.finish(out));
    return text;
}

std::string utf16(const std::u16string& s) {
    std::string bytes;
    for (const char16_t u : s) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

TEST(InputText, IsWhatTheDialogueReads) {
    const std::string mark16 = "\xff\xfe";
    struct Case {
        std::string name;
        std::vector<std::string> reads;
        std::string expected;
    };
    const Case cases[] = {
        {"UTF-8", {"2000\r\nn"}, "2000\r\nn"},
        {"UTF-8 with its mark", {"\xef\xbb\xbf" "2000\r\nn"}, "2000\r\nn"},
        {"a mark later is the text's", {"1\xef\xbb\xbf"}, "1\xef\xbb\xbf"},
        {"UTF-16 with its mark", {mark16 + utf16(u"2000\r\nn")}, "2000\r\nn"},
        {"UTF-16 a byte a read", {"\xff", "\xfe", "2", std::string(1, '\0'), "0", std::string(1, '\0')}, "20"},
        {"UTF-16 beyond ASCII", {mark16 + utf16(u"\u00e9\u20ac")}, "\xc3\xa9\xe2\x82\xac"},
        {"a surrogate pair cut between reads",
         {mark16 + utf16(u"1\xd83d"), utf16(u"\xde00")}, "1\xf0\x9f\x98\x80"},
        {"a surrogate alone", {mark16 + utf16(u"\xde00" "1\xd83d" "2")}, "\xef\xbf\xbd" "1\xef\xbf\xbd" "2"},
        {"a last lone byte", {mark16 + utf16(u"1") + "2"}, "1\xef\xbf\xbd"},
        {"UTF-16 without its mark is bytes", {utf16(u"12")}, utf16(u"12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_of(c.reads), c.expected);
    }
}

TEST(InputText, WaitsForTheWholeMark) {
    EXPECT_TRUE(may_begin_mark(bytes_of("\xef")));
    EXPECT_TRUE(may_begin_mark(bytes_of("\xef\xbb")));
    EXPECT_TRUE(may_begin_mark(bytes_of("\xff")));
    EXPECT_FALSE(may_begin_mark(bytes_of("\xef\xbb\xbf")));
    EXPECT_FALSE(may_begin_mark(bytes_of("\xff\xfe")));
    EXPECT_FALSE(may_begin_mark(bytes_of("2")));
    EXPECT_FALSE(may_begin_mark(bytes_of("")));
}

}  // namespace
}  // namespace almanac::windows
