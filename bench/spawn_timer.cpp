// Times whole runs of programs without a shell in between:
//   spawn_timer ROUNDS INPUT PROGRAM [ARGUMENT...] [-- INPUT PROGRAM [ARGUMENT...]]...
// In each of ROUNDS rounds starts every program once, in turn, with standard
// input from its INPUT file and standard output to /dev/null, so that a
// change in the machine's speed meets them all. Prints a line per program:
// the median wall time of one run in milliseconds, the median over the
// rounds of its time divided by the first program's, and its peak resident
// memory in kilobytes (the largest over its runs, from getrusage).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Command {
    const char* input;
    char** argv;  // ends with a null pointer
    std::vector<double> times;
    std::vector<double> ratios;
    long peak_kb = 0;
};

// Runs the command once; returns its wall time in milliseconds, or a
// negative number when it could not be run.
double run_once(Command& command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const int in = ::open(command.input, O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0) ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::execv(command.argv[0], command.argv);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return -1;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126) return -1;
    command.peak_kb = std::max(command.peak_kb, usage.ru_maxrss);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 0;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), rounds);
    std::vector<Command> commands;
    for (int i = 2; i < argc;) {
        int end = i;
        while (end < argc && std::strcmp(argv[end], "--") != 0) ++end;
        if (end - i < 2) break;
        argv[end < argc ? end : argc] = nullptr;
        commands.push_back({argv[i], argv + i + 1, {}, {}});
        i = end + 1;
    }
    if (rounds < 1 || commands.empty()) {
        (void)std::fprintf(stderr, "usage: %s ROUNDS INPUT PROGRAM [ARGUMENT...] [-- INPUT PROGRAM [ARGUMENT...]]...\n",
                     argv[0]);
        return 2;
    }
    for (int round = 0; round < rounds; ++round) {
        for (Command& command : commands) {
            const double time = run_once(command);
            if (time < 0) {
                (void)std::fprintf(stderr, "%s could not be run\n", command.argv[0]);
                return 1;
            }
            command.times.push_back(time);
            command.ratios.push_back(time / commands.front().times.back());
        }
    }
    for (const Command& command : commands) {
        std::printf("%.3f %.3f %ld\n", median(command.times), median(command.ratios), command.peak_kb);
    }
}
