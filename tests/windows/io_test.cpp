// The program's text as the Windows console and files take it: each line
// feed as CR LF, in runs that never split a character.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/windows/io.hpp"

namespace almanac::windows {
namespace {

// The runs of the text, as a console takes them and as a file does.
struct Written {
    std::wstring console;
    std::string file;
};

Written written(std::string_view text) {
    Written out;
    std::array<wchar_t, RUN_UNITS> units{};
    std::array<char, RUN_BYTES> bytes{};
    while (!text.empty()) {
        const std::string_view run = next_run(text);
        text.remove_prefix(run.size());
        out.console.append(units.data(), console_units(run, units));
        out.file.append(bytes.data(), file_bytes(run, bytes));
    }
    return out;
}

TEST(WindowsOutput, EndsEachLineInCrLf) {
    const std::string long_line = std::string(RUN - 1, 'x') + "\xe2\x82\xac" + "\n";
    struct Case {
        std::string name;
        std::string text;
        Written expected;
    };
    const Case cases[] = {
        {"a line", "2000\n", {L"2000\r\n", "2000\r\n"}},
        {"empty lines", "\n\n", {L"\r\n\r\n", "\r\n\r\n"}},
        {"a line not yet ended", "Enter year\n12", {L"Enter year\r\n12", "Enter year\r\n12"}},
        {"characters beyond ASCII", "\xc3\xa9\xf0\x9f\x98\x80\n", {L"\u00e9\U0001F600\r\n", "\xc3\xa9\xf0\x9f\x98\x80\r\n"}},
        {"a character across a run's end, then the line feed", long_line,
         {std::wstring(RUN - 1, L'x') + L"\u20ac\r\n", std::string(RUN - 1, 'x') + "\xe2\x82\xac\r\n"}},
        {"a run's room full of line feeds", std::string(RUN, '\n'),
         {[] { std::wstring w; for (std::size_t i = 0; i < RUN; ++i) w += L"\r\n"; return w; }(),
          [] { std::string b; for (std::size_t i = 0; i < RUN; ++i) b += "\r\n"; return b; }()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written got = written(c.text);
        EXPECT_TRUE(got.console == c.expected.console);
        EXPECT_EQ(got.file, c.expected.file);
    }
}

// Through a pipe, as a file or pipe takes the program's output.
TEST(WindowsOutput, WritesCrLfToAPipe) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, 1 << 16), 0);
    const std::string text = "Enter year\n2000\n\nDo you want";
    EXPECT_EQ(write_to_file(write_end, text), 0U);
    ::CloseHandle(write_end);
    std::string got;
    std::array<char, 256> buffer{};
    DWORD read = 0;
    while (::ReadFile(read_end, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) != 0 && read > 0) {
        got.append(buffer.data(), read);
    }
    ::CloseHandle(read_end);
    EXPECT_EQ(got, "Enter year\r\n2000\r\n\r\nDo you want");
}

}  // namespace
}  // namespace almanac::windows
