#include "console/windows/stream_console.hpp"

#include "console/windows/io.hpp"

namespace almanac {

StreamConsole& StreamConsole::open() {
    static StreamConsole console;
    return console;
}

// The break is looked for after every write: the handler's thread raises
// no flag the Console looks at.
StreamConsole::StreamConsole() : Console(output_buffer_, true, windows::no_attention) {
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
    if (error != 0) windows::end_by_failed_output(error, static_cast<std::uint16_t>(__LINE__));
    act_on_break();
}

// Discards unread input and unwritten output, writes "^C" and a line break
// at once, and ends the program.
void StreamConsole::act_on_break() {
    if (!windows::take_break()) return;
    input_begin_ = input_end_ = 0;
    drop_output(output().size());
    windows::end_by_break(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE));
}

void StreamConsole::report_runtime_error(int number, RuntimeErrorSite site) {
    append(runtime_error_text(number, site).view());
    flush();
}

// Reads more input; false at the end of input. Output is written before
// each read: whoever feeds the input may be waiting for it. A pipe whose
// writer has gone ends the input as an end of file does.
bool StreamConsole::read_more() {
    if (input_begin_ == input_end_) {
        input_begin_ = 0;
        input_end_ = 0;
    }
    if (end_of_input_) return false;
    flush();
    DWORD got = 0;
    const BOOL read = ::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), input_.data() + input_end_,
                                 static_cast<DWORD>(input_.size() - input_end_), &got, nullptr);
    const DWORD error = read != 0 ? 0 : ::GetLastError();
    act_on_break();
    if (got > 0) {
        input_end_ += got;
        return true;
    }
    if (error == 0 || error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
        end_of_input_ = true;
        return false;
    }
    windows::end_by_failed_input(*this, static_cast<std::uint16_t>(__LINE__));
}

std::optional<std::uint8_t> StreamConsole::next_byte() {
    if (input_begin_ == input_end_ && !read_more()) return std::nullopt;
    return input_[input_begin_++];
}

std::optional<char> StreamConsole::read_entry_char() {
    if (const auto byte = next_byte()) return static_cast<char>(*byte);
    return std::nullopt;
}

void StreamConsole::discard_entry_line() {
    for (auto byte = next_byte(); byte && *byte != '\n'; byte = next_byte()) {
    }
}

std::optional<std::uint8_t> StreamConsole::read_key() { return next_byte(); }

}  // namespace almanac
