// console_modes PROGRAM [ARGUMENT...]: runs the program in this process's
// console and writes, on standard error, the console's input and output
// modes and code pages before it starts and after it ends, one line each;
// ends with the program's exit status.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "tests/windows/command_line.hpp"

namespace {

void show(const char* when) {
    DWORD input = 0;
    DWORD output = 0;
    ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &input);
    ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &output);
    static_cast<void>(std::fprintf(stderr, "%s: input mode %#lx, output mode %#lx, code pages %u and %u\n", when,
                 input, output, ::GetConsoleCP(), ::GetConsoleOutputCP()));
}

}  // namespace

int main() {
    show("before");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, rest_of_command_line(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &process) == 0) {
        static_cast<void>(std::fprintf(stderr, "console_modes: cannot start the program (error %lu)\n",
                                       ::GetLastError()));
        return 127;
    }
    // The break reaches the program; this one waits for its end.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    show("after");
    return static_cast<int>(status);
}
