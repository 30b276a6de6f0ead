// console_width PROGRAM: runs the program in this process's console, which
// must be narrower than 70 columns. Once it shows its prompt, the console's
// buffer is widened to 80 columns and the program told so by a
// WINDOW_BUFFER_SIZE_EVENT in the console's input; then it is typed a year,
// "y" and, at the next prompt, an entry wider than the old width, which it
// takes whole only at the new width (the entry ends it with error 106).
// Ends with 0 when the screen shows that entry whole, 1 otherwise.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/windows/command_line.hpp"

namespace {

constexpr SHORT NEW_WIDTH = 80;
constexpr int MAX_OLD_WIDTH = 70;

// The rows of the console's buffer, blanks at their ends dropped.
std::vector<std::wstring> screen_rows(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(output, &info);
    std::vector<std::wstring> rows;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(output, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
        std::wstring text = row.substr(0, read);
        text.erase(text.find_last_not_of(L' ') + 1);
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::size_t> prompt_rows(const std::vector<std::wstring>& rows) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].rfind(L"Enter year", 0) == 0) found.push_back(i);
    }
    return found;
}

// Until the screen shows the prompt, 30 s at most.
bool wait_for_prompt(HANDLE output) {
    for (int tries = 0; tries < 600; ++tries) {
        if (!prompt_rows(screen_rows(output)).empty()) return true;
        ::Sleep(50);
    }
    return false;
}

INPUT_RECORD key(wchar_t character) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = character == L'\r' ? VK_RETURN : 0;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    return record;
}

// Whatever the console itself reports of the change, this event is there.
INPUT_RECORD size_event(COORD size) {
    INPUT_RECORD record{};
    record.EventType = WINDOW_BUFFER_SIZE_EVENT;
    record.Event.WindowBufferSizeEvent.dwSize = size;
    return record;
}

int fail(const char* why) {
    static_cast<void>(std::fprintf(stderr, "console_width: %s (error %lu)\n", why, ::GetLastError()));
    return 1;
}

}  // namespace

int main() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(output, &info) == 0) return fail("no console");
    const int old_width = info.dwSize.X;
    if (old_width >= MAX_OLD_WIDTH) return fail("the console is too wide");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, rest_of_command_line(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &process) == 0) {
        return fail("cannot start the program");
    }
    if (!wait_for_prompt(output)) return fail("the program never showed its prompt");

    const COORD size{NEW_WIDTH, info.dwSize.Y};
    if (::SetConsoleScreenBufferSize(output, size) == 0) return fail("cannot widen the console");
    const std::wstring entry(static_cast<std::size_t>(old_width) + 5, L'9');
    std::vector<INPUT_RECORD> records{size_event(size)};
    for (const wchar_t c : L"2000\ry" + entry + L"\r") records.push_back(key(c));
    DWORD written = 0;
    if (::WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written) == 0 ||
        written != records.size()) {
        return fail("cannot write the console's input");
    }
    if (::WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 1);
        return fail("the program did not end within 30 s of the entry");
    }

    const std::vector<std::wstring> rows = screen_rows(output);
    const std::vector<std::size_t> prompts = prompt_rows(rows);
    std::wstring shown;  // the row after the last prompt
    if (!prompts.empty() && prompts.back() + 1 < rows.size()) shown = rows[prompts.back() + 1];
    if (shown != entry) {
        static_cast<void>(std::fprintf(stderr,
            "console_width: at %d columns, widened from %d, the entry of %zu nines shows as \"%ls\"\n",
            NEW_WIDTH, old_width, entry.size(), shown.c_str()));
        return 1;
    }
    static_cast<void>(std::fprintf(stderr, "console_width: widened from %d to %d columns, an entry of %zu taken\n",
                                   old_width, NEW_WIDTH, entry.size()));
    return 0;
}
