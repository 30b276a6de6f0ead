// The program: the dialogue on the process's console.
#include "console/posix_console.hpp"
#include "dialogue/dialogue.hpp"

int main() {
    almanac::PosixConsole& console = almanac::PosixConsole::open();
    try {
        const int status = almanac::run_dialogue(console);
        console.finish();
        return status;
    } catch (const almanac::ProgramExit& exit) {
        return exit.status;
    }
}
