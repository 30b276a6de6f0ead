#include "console/windows/io.hpp"

#include <algorithm>
#include <array>
#include <atomic>

#include "console/console.hpp"
#include "console/ending.hpp"
#include "console/keys.hpp"

namespace almanac::windows {

const volatile std::sig_atomic_t no_attention = 0;

namespace {

std::atomic<bool> break_pending{false};
HANDLE break_signal = nullptr;
HANDLE program_thread = nullptr;  // the one the consoles read and write on

// The modes to give back, and whether they still are to be given back: the
// handler's thread and the program's may both come to it, and only the
// first gives them back.
HANDLE kept_input = nullptr;
HANDLE kept_output = nullptr;
ConsoleModes kept{};
std::atomic<bool> modes_owed{false};

BOOL WINAPI on_control(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            // Recorded first: a read or write that the cancel cuts short
            // finds the break when it returns.
            break_pending.store(true);
            ::SetEvent(break_signal);
            ::CancelSynchronousIo(program_thread);
            return TRUE;
        default:
            // The window closes, the user logs off, the system shuts down:
            // the process ends as soon as the handlers return.
            give_back_modes();
            return FALSE;
    }
}

}  // namespace

std::string_view next_run(std::string_view text) {
    const std::size_t line_feed = text.find('\n');
    std::size_t end = std::min({text.size(), RUN, line_feed == std::string_view::npos ? RUN : line_feed + 1});
    if (end < text.size()) {
        while (end > 1 && is_continuation(static_cast<std::uint8_t>(text[end]))) --end;
    }
    return text.substr(0, end);
}

void catch_break() {
    break_signal = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &program_thread, 0,
                      FALSE, DUPLICATE_SAME_ACCESS);
    ::SetConsoleCtrlHandler(on_control, TRUE);
}

// A plain load first: the consoles look after every write.
bool take_break() { return break_pending.load() && break_pending.exchange(false); }

HANDLE break_event() { return break_signal; }

std::optional<ConsoleModes> console_modes(HANDLE input, HANDLE output) {
    ConsoleModes modes{};
    if (::GetConsoleMode(input, &modes.input_mode) == 0 || ::GetConsoleMode(output, &modes.output_mode) == 0) {
        return std::nullopt;
    }
    modes.input_code_page = ::GetConsoleCP();
    modes.output_code_page = ::GetConsoleOutputCP();
    return modes;
}

void keep_modes(HANDLE input, HANDLE output, const ConsoleModes& found) {
    kept_input = input;
    kept_output = output;
    kept = found;
    modes_owed.store(true);
}

void give_back_modes() {
    if (!modes_owed.exchange(false)) return;
    ::SetConsoleMode(kept_input, kept.input_mode);
    ::SetConsoleMode(kept_output, kept.output_mode);
    ::SetConsoleCP(kept.input_code_page);
    ::SetConsoleOutputCP(kept.output_code_page);
}

namespace {

// Hands on count units through write (WriteConsoleW's or WriteFile's
// shape) until all are taken; the error, 0 for none.
template <class Unit, class Write>
DWORD write_whole(const Unit* next, std::size_t count, Write write) {
    while (count > 0) {
        DWORD written = 0;
        if (write(next, static_cast<DWORD>(count), &written) == 0) return ::GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        next += written;
        count -= written;
    }
    return 0;
}

}  // namespace

std::size_t console_units(std::string_view run, std::span<wchar_t, RUN_UNITS> units) {
    const bool ends_line = run.back() == '\n';
    const std::string_view characters = run.substr(0, run.size() - (ends_line ? 1 : 0));
    int count = characters.empty()
                    ? 0
                    : ::MultiByteToWideChar(CP_UTF8, 0, characters.data(), static_cast<int>(characters.size()),
                                            units.data(), static_cast<int>(units.size()));
    if (ends_line) {
        units[static_cast<std::size_t>(count++)] = L'\r';
        units[static_cast<std::size_t>(count++)] = L'\n';
    }
    return static_cast<std::size_t>(count);
}

std::size_t file_bytes(std::string_view run, std::span<char, RUN_BYTES> bytes) {
    std::size_t count = 0;
    for (const char c : run) {
        if (c == '\n') bytes[count++] = '\r';
        bytes[count++] = c;
    }
    return count;
}

DWORD write_to_console(HANDLE output, std::string_view text) {
    std::array<wchar_t, RUN_UNITS> units{};
    while (!text.empty()) {
        const std::string_view run = next_run(text);
        text.remove_prefix(run.size());
        const DWORD error = write_whole(units.data(), console_units(run, units),
                                        [output](const wchar_t* next, DWORD size, DWORD* written) {
                                            return ::WriteConsoleW(output, next, size, written, nullptr);
                                        });
        if (error != 0) return error;
    }
    return 0;
}

DWORD write_to_file(HANDLE output, std::string_view text) {
    std::array<char, RUN_BYTES> bytes{};
    while (!text.empty()) {
        const std::string_view run = next_run(text);
        text.remove_prefix(run.size());
        const DWORD error = write_whole(bytes.data(), file_bytes(run, bytes),
                                        [output](const char* next, DWORD size, DWORD* written) {
                                            return ::WriteFile(output, next, size, written, nullptr);
                                        });
        if (error != 0) return error;
    }
    return 0;
}

void end_by_break(HANDLE input, HANDLE output) {
    ::FlushConsoleInputBuffer(input);  // fails, harmlessly, where input is no console
    DWORD mode = 0;
    static_cast<void>(::GetConsoleMode(output, &mode) != 0 ? write_to_console(output, "^C\n")
                                                           : write_to_file(output, "^C\n"));
    give_back_modes();
    throw ProgramExit{BREAK_STATUS};
}

void end_by_failed_output(DWORD error, std::uint16_t site) {
    give_back_modes();
    // The reader has gone (almanac | more ended): end quietly. Windows says
    // so in three ways, wine's pipes (Unix ones) in the third.
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) {
        throw ProgramExit{CLOSED_PIPE_STATUS};
    }
    end_by_output_error(site);
}

}  // namespace almanac::windows

namespace almanac {

void write_standard_error(std::string_view text) {
    static_cast<void>(windows::write_to_file(::GetStdHandle(STD_ERROR_HANDLE), text));
}

}  // namespace almanac
