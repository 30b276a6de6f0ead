#include "console/web/stream_console.hpp"

#include <csignal>

#include "console/exit_status.hpp"
#include "console/web/page.hpp"

namespace almanac {
namespace {

// Never raised: nothing here comes between the writes.
volatile std::sig_atomic_t no_attention = 0;

}  // namespace

StreamConsole& StreamConsole::open() {
    static StreamConsole console;
    return console;
}

StreamConsole::StreamConsole() : StreamConsoleBase(output_buffer_, false, no_attention) {}

void StreamConsole::finish() { flush(); }

void StreamConsole::make_room() { flush(); }

void StreamConsole::after_write() {}

// A failed write ends the program as on POSIX: quietly when the reader of
// a pipe has gone, else with error 101, reported on standard error, as
// standard output is what failed.
void StreamConsole::flush() {
    if (output().empty()) return;
    const web::WriteOutcome outcome = web::write_standard_output(output());
    drop_output(output().size());
    if (outcome == web::WriteOutcome::closed_pipe) throw ProgramExit{CLOSED_PIPE_STATUS};
    if (outcome == web::WriteOutcome::failed) {
        web::write_standard_error(
            runtime_error_text(OUTPUT_ERROR, {CONSOLE_UNIT, static_cast<std::uint16_t>(__LINE__)}).view());
        throw ProgramExit{OUTPUT_ERROR};
    }
}

void StreamConsole::report_runtime_error(int number, RuntimeErrorSite site) {
    append(runtime_error_text(number, site).view());
    flush();
}

// Output waits in its buffer until the program must wait for input: whoever
// feeds the input may be waiting for this output.
std::size_t StreamConsole::read_input(std::span<std::uint8_t> room) {
    flush();
    const long got = web::read_standard_input(room);
    if (got < 0) {
        report_runtime_error(INPUT_ERROR, {CONSOLE_UNIT, static_cast<std::uint16_t>(__LINE__)});
        throw ProgramExit{INPUT_ERROR};
    }
    return static_cast<std::size_t>(got);
}

}  // namespace almanac
