// Times whole runs of a program without a shell in between:
//   spawn_timer RUNS INPUT PROGRAM [ARGUMENT...]
// starts the program RUNS times with standard input from the file INPUT
// and standard output to /dev/null, and prints the median wall time of one
// run in milliseconds.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS INPUT PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char* const input = argv[2];
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            const int in = ::open(input, O_RDONLY);
            const int out = ::open("/dev/null", O_WRONLY);
            if (in < 0 || out < 0) ::_exit(126);
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::execv(argv[3], argv + 3);
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126) {
            std::fprintf(stderr, "%s could not be run\n", argv[3]);
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    std::printf("%.3f\n", times[static_cast<std::size_t>(runs / 2)]);
}
