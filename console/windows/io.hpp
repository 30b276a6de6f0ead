// The Win32 plumbing the terminal console and the stream console share: the
// break the control handler records, the console modes given back at every
// ending, writes of the program's text with Windows line ends, and the
// program's ways out.
//
// The control handler runs on a thread of its own, which the system starts
// for each event: it only records the break, sets an event, so that a wait
// for input wakes, and cancels the program's blocked read or write, if any
// (as a signal cuts a call short on POSIX); each console takes the break in
// one place and acts on it there. Only the console window's closing, the logoff and the
// shutdown, after which the process does not run on, give the modes back
// from the handler itself.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/exit_status.hpp"

namespace almanac::windows {

// The Console's attention flag, never raised: the Windows consoles look for
// the break after every write (the handler's thread cannot raise a flag
// that the program's reads without synchronising).
extern const volatile std::sig_atomic_t no_attention;

// Ctrl-C and Ctrl-Break record the break; the closing events give back the
// modes kept (keep_modes) and end the process. Called on the thread that
// reads and writes.
void catch_break();
// Whether a break came since the last look; the look lowers it.
bool take_break();
// Set by the handler at each break: a wait on it and the input wakes.
HANDLE break_event();

// A console's modes and code pages, as found and as given back.
struct ConsoleModes {
    DWORD input_mode;
    DWORD output_mode;
    UINT input_code_page;
    UINT output_code_page;
};
// The modes as they are now; nothing if the handles are not a console's.
std::optional<ConsoleModes> console_modes(HANDLE input, HANDLE output);
// Keeps the modes found, for give_back_modes and the closing events.
void keep_modes(HANDLE input, HANDLE output, const ConsoleModes& found);
// Gives back the modes kept, if any; safe to call again.
void give_back_modes();

// The text is written a run at a time: at most RUN bytes, up to and with
// its first line feed, never ending inside a character.
inline constexpr std::size_t RUN = 1024;
std::string_view next_run(std::string_view text);
// A run as a console takes it, UTF-16, and as a file does, bytes, a line
// feed as CR LF; how many units or bytes.
inline constexpr std::size_t RUN_UNITS = RUN + 2;
inline constexpr std::size_t RUN_BYTES = 2 * RUN;
std::size_t console_units(std::string_view run, std::span<wchar_t, RUN_UNITS> units);
std::size_t file_bytes(std::string_view run, std::span<char, RUN_BYTES> bytes);

// Writes the UTF-8 text through write_units, a line feed as CR LF: as
// UTF-16 to a console (WriteConsoleW), as bytes to a file or pipe
// (WriteFile). 0, or the error that stopped it.
DWORD write_to_console(HANDLE output, std::string_view text);
DWORD write_to_file(HANDLE output, std::string_view text);

// The break: discards waiting keys of a console input, writes "^C" and a
// line break, gives back the modes and ends the program with status 255.
[[noreturn]] void end_by_break(HANDLE input, HANDLE output);

// Standard output failed: a pipe closed by its reader ends the program
// quietly; any other failure is run-time error 101 (end_by_output_error).
// The modes are given back first.
[[noreturn]] void end_by_failed_output(DWORD error, std::uint16_t site);

}  // namespace almanac::windows
