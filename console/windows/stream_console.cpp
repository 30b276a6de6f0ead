// The stream console on Windows (a file, a pipe, NUL): a byte-order mark at
// the start is dropped and UTF-16 input is read as UTF-8, as Windows
// programs write text (input_text.hpp). Output is written with CR LF line
// ends. A line of input may end in LF or CR LF: the dialogue passes over a
// carriage return as it passes over a blank. The break is looked for after
// every write: the control handler's thread raises no flag the Console
// looks at.
#include "console/stream_console.hpp"

#include <algorithm>

#include "console/ending.hpp"
#include "console/windows/input_text.hpp"
#include "console/windows/io.hpp"

namespace almanac {
namespace {

// How long a read that the break cut short waits for the control handler's
// thread to record the break before it reads again.
constexpr DWORD BREAK_RECORD_WAIT_MS = 1000;

}  // namespace

struct StreamConsole::Platform {
    Platform() { windows::catch_break(); }

    // The one place the break is acted on.
    void act_on_break();
    std::size_t read_bytes(std::span<std::uint8_t> room);
    std::size_t read_start(std::span<std::uint8_t> room);
    std::size_t read_utf16(std::span<std::uint8_t> room);
    std::span<std::uint8_t> raw_room(std::size_t room);

    // Left to the zero of static storage: no page of it is touched before
    // it is used.
    std::array<char, 65536> output_buffer;
    // The first read's bytes, and UTF-16 input's, before they are text.
    std::array<std::uint8_t, 16384> raw;
    bool started = false;
    windows::InputEncoding encoding = windows::InputEncoding::utf8;
    windows::Utf16Decoder utf16;
    // The break is looked for after every write.
    StreamConsole console{*this, output_buffer, true, windows::no_attention};
};

StreamConsole& StreamConsole::open() {
    static Platform platform;
    return platform.console;
}

void StreamConsole::finish() {
    flush();
    platform_.act_on_break();
}

void StreamConsole::after_write() { platform_.act_on_break(); }

void StreamConsole::flush() {
    if (output().empty()) return;
    const DWORD error = windows::write_to_file(::GetStdHandle(STD_OUTPUT_HANDLE), output());
    drop_output(output().size());
    platform_.act_on_break();  // a write the break cut short is no failure
    if (error != 0) windows::end_by_failed_output(error, static_cast<std::uint16_t>(__LINE__));
}

// Discards unread input and unwritten output, writes "^C" and a line break
// at once, and ends the program.
void StreamConsole::Platform::act_on_break() {
    if (!windows::take_break()) return;
    console.discard_input();
    console.drop_output(console.output().size());
    windows::end_by_break(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE));
}

// Reads more input; nothing at the end of input. Output is written before
// each read. A pipe whose writer has gone ends the input as an end of file
// does. A read that the break cut short (the handler's cancel, or a
// console's own line entry) waits for the handler to record it.
std::size_t StreamConsole::Platform::read_bytes(std::span<std::uint8_t> room) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    while (true) {
        console.flush();
        DWORD got = 0;
        const BOOL read = ::ReadFile(input, room.data(), static_cast<DWORD>(room.size()), &got, nullptr);
        const DWORD error = read != 0 ? 0 : ::GetLastError();
        act_on_break();
        if (got > 0 || error == 0 || error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return got;
        if (error != ERROR_OPERATION_ABORTED) break;
        ::WaitForSingleObject(windows::break_event(), BREAK_RECORD_WAIT_MS);
        act_on_break();
    }
    end_by_failed_input(console, static_cast<std::uint16_t>(__LINE__));
}

std::size_t StreamConsole::read_input(std::span<std::uint8_t> room) {
    Platform& p = platform_;
    if (p.started && p.encoding == windows::InputEncoding::utf8) return p.read_bytes(room);
    if (!p.started) return p.read_start(room);
    return p.read_utf16(room);
}

// The raw bytes a read may take so that their text fits the room.
std::span<std::uint8_t> StreamConsole::Platform::raw_room(std::size_t room) {
    std::size_t size = raw.size();
    while (size > 1 && windows::Utf16Decoder::most_written(size) > room) size /= 2;
    return std::span(raw).first(size);
}

// The first read: enough bytes to tell whether a mark begins the input.
std::size_t StreamConsole::Platform::read_start(std::span<std::uint8_t> room) {
    started = true;
    const std::span<std::uint8_t> first = raw_room(room.size());
    std::size_t got = 0;
    std::size_t more = 0;
    do {
        more = read_bytes(first.subspan(got));
        got += more;
    } while (more > 0 && windows::may_begin_mark(first.first(got)));
    const windows::InputStart start = windows::input_start(first.first(got));
    encoding = start.encoding;
    const std::span<const std::uint8_t> text = first.subspan(start.mark, got - start.mark);
    if (encoding == windows::InputEncoding::utf16) {
        const std::size_t written = utf16.decode(text, room);
        return written > 0 ? written : read_utf16(room);
    }
    if (text.empty() && got > 0) return read_bytes(room);  // the mark alone, so far
    std::copy(text.begin(), text.end(), room.begin());
    return text.size();
}

std::size_t StreamConsole::Platform::read_utf16(std::span<std::uint8_t> room) {
    while (true) {
        const std::span<std::uint8_t> bytes = raw_room(room.size());
        const std::size_t got = read_bytes(bytes);
        if (got == 0) return utf16.finish(room);
        if (const std::size_t written = utf16.decode(bytes.first(got), room); written > 0) return written;
    }
}

}  // namespace almanac
