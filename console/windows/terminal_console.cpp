#include "console/windows/terminal_console.hpp"

#include <array>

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

bool TerminalConsole::usable() {
    return windows::console_modes(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE))
        .has_value();
}

TerminalConsole& TerminalConsole::open() {
    static TerminalConsole console;
    return console;
}

TerminalConsole::TerminalConsole()
    : Console(output_buffer_, true, windows::no_attention),
      input_(::GetStdHandle(STD_INPUT_HANDLE)),
      output_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
    if (const auto found = windows::console_modes(input_, output_)) {
        windows::keep_modes(input_, output_, *found);
        windows::catch_break();
        ::SetConsoleMode(input_, input_mode(found->input_mode));
        enter_output_mode(output_, found->output_mode);
    }
    take_width();
}

TerminalConsole::~TerminalConsole() { windows::give_back_modes(); }

void TerminalConsole::finish() { settle(); }

void TerminalConsole::after_write() { settle(); }

// Only a write longer than the whole buffer gets here.
void TerminalConsole::make_room() { settle(); }

void TerminalConsole::settle() {
    DWORD error = 0;
    if (!output().empty()) {
        error = windows::write_to_console(output_, output());
        drop_output(output().size());
    }
    // The break first: a write that it cut short is no failure.
    if (windows::take_break()) windows::end_by_break(input_, output_);
    if (error != 0) windows::end_by_failed_output(error, static_cast<std::uint16_t>(__LINE__));
}

void TerminalConsole::report_runtime_error(int number, RuntimeErrorSite site) {
    append(runtime_error_text(number, site).view());
    set_column(0);
    after_write();
}

void TerminalConsole::take_width() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(output_, &info) != 0 && info.dwSize.X > 0) columns_ = info.dwSize.X;
}

// The next key pressed (a console has no end of input); the break is acted
// on before every wait and after every read.
std::optional<Key> TerminalConsole::next_key() {
    if (repeat_ > 0) {
        --repeat_;
        return repeated_;
    }
    const std::array<HANDLE, 2> waited{input_, windows::break_event()};
    while (true) {
        settle();
        const DWORD woken = ::WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 + 1) continue;  // the break, taken by settle
        if (woken != WAIT_OBJECT_0) windows::end_by_failed_input(*this, static_cast<std::uint16_t>(__LINE__));
        INPUT_RECORD record{};
        DWORD got = 0;
        if (::ReadConsoleInputW(input_, &record, 1, &got) == 0) {
            windows::end_by_failed_input(*this, static_cast<std::uint16_t>(__LINE__));
        }
        settle();
        if (got == 0) continue;
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            take_width();
        } else if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != 0) {
            if (auto key = keys_.take(record.Event.KeyEvent)) {
                const unsigned presses = record.Event.KeyEvent.wRepeatCount;
                repeat_ = presses > 1 ? presses - 1 : 0;
                repeated_ = key;
                return key;
            }
        }
    }
}

std::optional<char> TerminalConsole::read_entry_char() {
    return entry_.next_char(*this, EDITING, columns_, [this] { return next_key(); });
}

void TerminalConsole::discard_entry_line() { entry_.discard_line(); }

std::optional<std::uint8_t> TerminalConsole::read_key() {
    if (const auto scan_code = entry_.take_scan_code()) return scan_code;
    return entry_.key_code(next_key());
}

}  // namespace almanac
