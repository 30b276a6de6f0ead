// The program: the dialogue on the process's console, the terminal console
// when standard input and output are both terminals (on Windows, a
// console's; in a browser, the page's), else the stream console.
#include "console/stream_console.hpp"
#include "console/terminal_console.hpp"
#include "dialogue/dialogue.hpp"

namespace {

template <class ProcessConsole>
int run_on(ProcessConsole& console) {
    try {
        const int status = almanac::run_dialogue(console);
        console.finish();
        return status;
    } catch (const almanac::ProgramExit& exit) {
        return exit.status;
    }
}

}  // namespace

// A console may end the program as it opens (a break while it waits to have
// the terminal).
int main() {
    try {
        if (almanac::TerminalConsole::usable()) return run_on(almanac::TerminalConsole::open());
        return run_on(almanac::StreamConsole::open());
    } catch (const almanac::ProgramExit& exit) {
        return exit.status;
    }
}
