// The stream console on Node.js's standard streams, where the program runs
// without a page: as on POSIX, lines and keys are read from standard input
// as they come, nothing is echoed, and the end of input ends the dialogue.
// There is no break.
#include "console/stream_console.hpp"

#include <array>
#include <csignal>

#include "console/ending.hpp"
#include "console/exit_status.hpp"
#include "console/web/page.hpp"

namespace almanac {
namespace {

// Never raised: nothing here comes between the writes.
volatile std::sig_atomic_t no_attention = 0;

}  // namespace

struct StreamConsole::Platform {
    // Left to the zero of static storage: no page of it is touched before
    // it is used.
    std::array<char, 65536> output_buffer;
    StreamConsole console{*this, output_buffer, false, no_attention};
};

StreamConsole& StreamConsole::open() {
    static Platform platform;
    return platform.console;
}

void StreamConsole::finish() { flush(); }

void StreamConsole::after_write() {}

// A failed write ends the program as on POSIX: quietly when the reader of
// a pipe has gone, else with error 101.
void StreamConsole::flush() {
    if (output().empty()) return;
    const web::WriteOutcome outcome = web::write_standard_output(output());
    drop_output(output().size());
    if (outcome == web::WriteOutcome::closed_pipe) throw ProgramExit{CLOSED_PIPE_STATUS};
    if (outcome == web::WriteOutcome::failed) end_by_output_error(static_cast<std::uint16_t>(__LINE__));
}

// Node.js's reads wait, so the output is written before each: whoever feeds
// the input may be waiting for it.
std::size_t StreamConsole::read_input(std::span<std::uint8_t> room) {
    flush();
    const long got = web::read_standard_input(room);
    if (got < 0) end_by_failed_input(*this, static_cast<std::uint16_t>(__LINE__));
    return static_cast<std::size_t>(got);
}

}  // namespace almanac
