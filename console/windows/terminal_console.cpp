// The terminal console on Windows: standard input and output are both a
// console's.
//
// Keys come from ReadConsoleInputW, each key press as the key the line
// editor and the key read take (ConsoleKeys). Everything is written as
// UTF-16 through WriteConsoleW, so any character typed shows as itself. The
// console's width is read at the start and again after each change of its
// buffer's size.
//
// Ctrl-C and Ctrl-Break reach the control handler (processed input stays
// on), which records the break and wakes a wait for keys; the break is acted
// on at the next key read or output. Keys without a meaning on Windows (there
// is no job control) are keys as any other.
//
// The console's modes and code pages are kept as found and given back at
// every ending; the console's own modes are only the input's (no line input,
// no echo, size changes reported) and the output's (a line that fills the
// last column wraps only when more follows, as on a terminal).
#include "console/terminal_console.hpp"

#include <array>

#include "console/ending.hpp"
#include "console/keys.hpp"
#include "console/line_editor.hpp"
#include "console/line_entry.hpp"
#include "console/windows/console_keys.hpp"
#include "console/windows/io.hpp"

namespace almanac {
namespace {

// Ctrl-W and Ctrl-U, as on a terminal; Backspace comes as the erase
// character the line editor always takes.
constexpr EditingCharacters EDITING{8, 23, 21};

// The console's input mode: keys as they are pressed, without echo, the
// break to the handler, size changes as events.
DWORD input_mode(DWORD found) {
    constexpr DWORD off = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
    return (found & ~off) | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
}

// The console's output mode: a line that fills the last column wraps only
// when more follows, as on a terminal, so the line break the program
// writes there leaves no empty line. A console that has no such mode (before
// Windows 10) writes nothing past the last column instead.
bool enter_output_mode(HANDLE output, DWORD found) {
    constexpr DWORD wrap = ENABLE_WRAP_AT_EOL_OUTPUT;
    constexpr DWORD terminal_wrap = ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
    return ::SetConsoleMode(output, found | ENABLE_PROCESSED_OUTPUT | wrap | terminal_wrap) != 0 ||
           ::SetConsoleMode(output, (found | ENABLE_PROCESSED_OUTPUT) & ~wrap) != 0;
}

}  // namespace

struct TerminalConsole::Platform {
    Platform();
    void take_width();
    std::optional<Key> next_key();

    std::array<char, Console::MIN_OUTPUT> output_buffer;
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    int columns = SCREEN_WIDTH;
    std::optional<Key> repeated;  // a key held down, owed repeat more times
    unsigned repeat = 0;
    windows::ConsoleKeys keys;
    LineEntry entry;
    TerminalConsole console{*this, output_buffer, true, windows::no_attention};
};

bool TerminalConsole::usable() {
    return windows::console_modes(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE))
        .has_value();
}

TerminalConsole& TerminalConsole::open() {
    static Platform platform;
    return platform.console;
}

TerminalConsole::Platform::Platform() {
    if (const auto found = windows::console_modes(input, output)) {
        windows::keep_modes(input, output, *found);
        windows::catch_break();
        ::SetConsoleMode(input, input_mode(found->input_mode));
        enter_output_mode(output, found->output_mode);
    }
    take_width();
}

TerminalConsole::~TerminalConsole() { windows::give_back_modes(); }

void TerminalConsole::after_write() { show_output(); }

// The break is acted on after the write, the one place it is: a write that
// it cut short is no failure.
void TerminalConsole::show_output() {
    DWORD error = 0;
    if (!output().empty()) {
        error = windows::write_to_console(platform_.output, output());
        drop_output(output().size());
    }
    if (windows::take_break()) windows::end_by_break(platform_.input, platform_.output);
    if (error != 0) windows::end_by_failed_output(error, static_cast<std::uint16_t>(__LINE__));
}

void TerminalConsole::Platform::take_width() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(output, &info) != 0 && info.dwSize.X > 0) columns = info.dwSize.X;
}

// The next key pressed (a console has no end of input); the break is acted
// on before every wait and after every read.
std::optional<Key> TerminalConsole::Platform::next_key() {
    if (repeat > 0) {
        --repeat;
        return repeated;
    }
    const std::array<HANDLE, 2> waited{input, windows::break_event()};
    while (true) {
        console.show_output();
        const DWORD woken = ::WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 + 1) continue;  // the break, taken by show_output
        if (woken != WAIT_OBJECT_0) end_by_failed_input(console, static_cast<std::uint16_t>(__LINE__));
        INPUT_RECORD record{};
        DWORD got = 0;
        if (::ReadConsoleInputW(input, &record, 1, &got) == 0) {
            end_by_failed_input(console, static_cast<std::uint16_t>(__LINE__));
        }
        console.show_output();
        if (got == 0) continue;
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            take_width();
        } else if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != 0) {
            if (auto key = keys.take(record.Event.KeyEvent)) {
                const unsigned presses = record.Event.KeyEvent.wRepeatCount;
                repeat = presses > 1 ? presses - 1 : 0;
                repeated = key;
                return key;
            }
        }
    }
}

std::optional<char> TerminalConsole::read_entry_char() {
    return platform_.entry.next_char(*this, EDITING, platform_.columns, [this] { return platform_.next_key(); });
}

void TerminalConsole::discard_entry_line() { platform_.entry.discard_line(); }

std::optional<std::uint8_t> TerminalConsole::read_key() {
    if (const auto scan_code = platform_.entry.take_scan_code()) return scan_code;
    return platform_.entry.key_code(platform_.next_key());
}

}  // namespace almanac
