#include "console/windows/stream_console.hpp"

#include <algorithm>

#include "console/windows/io.hpp"

namespace almanac {
namespace {

// How long a read that the break cut short waits for the control handler's
// thread to record the break before it reads again.
constexpr DWORD BREAK_RECORD_WAIT_MS = 1000;

}  // namespace

StreamConsole& StreamConsole::open() {
    static StreamConsole console;
    return console;
}

// The break is looked for after every write: the handler's thread raises
// no flag the Console looks at.
StreamConsole::StreamConsole() : StreamConsoleBase(output_buffer_, true, windows::no_attention) {
    windows::catch_break();
}

void StreamConsole::finish() {
    flush();
    act_on_break();
}

void StreamConsole::make_room() { flush(); }

void StreamConsole::after_write() { act_on_break(); }

void StreamConsole::flush() {
    if (output().empty()) return;
    const DWORD error = windows::write_to_file(::GetStdHandle(STD_OUTPUT_HANDLE), output());
    drop_output(output().size());
    act_on_break();  // a write the break cut short is no failure
    if (error != 0) windows::end_by_failed_output(error, static_cast<std::uint16_t>(__LINE__));
}

// Discards unread input and unwritten output, writes "^C" and a line break
// at once, and ends the program.
void StreamConsole::act_on_break() {
    if (!windows::take_break()) return;
    discard_input();
    drop_output(output().size());
    windows::end_by_break(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE));
}

void StreamConsole::report_runtime_error(int number, RuntimeErrorSite site) {
    append(runtime_error_text(number, site).view());
    flush();
}

// Reads more input; nothing at the end of input. Output is written before
// each read: whoever feeds the input may be waiting for it. A pipe whose
// writer has gone ends the input as an end of file does. A read that the
// break cut short (the handler's cancel, or a console's own line entry)
// waits for the handler to record it.
std::size_t StreamConsole::read_bytes(std::span<std::uint8_t> room) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    while (true) {
        flush();
        DWORD got = 0;
        const BOOL read = ::ReadFile(input, room.data(), static_cast<DWORD>(room.size()), &got, nullptr);
        const DWORD error = read != 0 ? 0 : ::GetLastError();
        act_on_break();
        if (got > 0 || error == 0 || error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return got;
        if (error != ERROR_OPERATION_ABORTED) break;
        ::WaitForSingleObject(windows::break_event(), BREAK_RECORD_WAIT_MS);
        act_on_break();
    }
    windows::end_by_failed_input(*this, static_cast<std::uint16_t>(__LINE__));
}

std::size_t StreamConsole::read_input(std::span<std::uint8_t> room) {
    if (started_ && encoding_ == windows::InputEncoding::utf8) return read_bytes(room);
    if (!started_) return read_start(room);
    return read_utf16(room);
}

// The raw bytes a read may take so that their text fits the room.
std::span<std::uint8_t> StreamConsole::raw_room(std::size_t room) {
    std::size_t size = raw_.size();
    while (size > 1 && windows::Utf16Decoder::most_written(size) > room) size /= 2;
    return std::span(raw_).first(size);
}

// The first read: enough bytes to tell whether a mark begins the input.
std::size_t StreamConsole::read_start(std::span<std::uint8_t> room) {
    started_ = true;
    const std::span<std::uint8_t> raw = raw_room(room.size());
    std::size_t got = 0;
    std::size_t more = 0;
    do {
        more = read_bytes(raw.subspan(got));
        got += more;
    } while (more > 0 && windows::may_begin_mark(raw.first(got)));
    const windows::InputStart start = windows::input_start(raw.first(got));
    encoding_ = start.encoding;
    const std::span<const std::uint8_t> text = raw.subspan(start.mark, got - start.mark);
    if (encoding_ == windows::InputEncoding::utf16) {
        const std::size_t written = utf16_.decode(text, room);
        return written > 0 ? written : read_utf16(room);
    }
    if (text.empty() && got > 0) return read_bytes(room);  // the mark alone, so far
    std::copy(text.begin(), text.end(), room.begin());
    return text.size();
}

std::size_t StreamConsole::read_utf16(std::span<std::uint8_t> room) {
    while (true) {
        const std::span<std::uint8_t> raw = raw_room(room.size());
        const std::size_t got = read_bytes(raw);
        if (got == 0) return utf16_.finish(room);
        if (const std::size_t written = utf16_.decode(raw.first(got), room); written > 0) return written;
    }
}

}  // namespace almanac
