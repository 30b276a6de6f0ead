// The floor for a whole run: reads standard input to its end, then copies
// the file given, the bytes a run of the program writes, to standard output
// through a 64 KB buffer. Linked statically, plainly and as a static PIE
// (as the program is).
//   replay OUTPUT_FILE
#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace {

std::array<char, 65536> buffer;

// Writes all of the bytes; returns false on an error.
bool write_all(const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, static_cast<size_t>(size));
        if (written < 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    while (::read(STDIN_FILENO, buffer.data(), buffer.size()) > 0) {
    }
    const int file = ::open(argv[1], O_RDONLY);
    if (file < 0) return 1;
    for (ssize_t got = 0; (got = ::read(file, buffer.data(), buffer.size())) > 0;) {
        if (!write_all(buffer.data(), got)) return 1;
    }
    return 0;
}
