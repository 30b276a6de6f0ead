// Stream mode keeps its memory flat whatever it is fed: huge lines before,
// in and after the entry, and a hundred thousand years in one stream. The
// inputs are generated as they are written; the output is checked as it
// arrives against the report the library writes for the same years.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "dialogue/dialogue.hpp"
#include "report/report.hpp"
#include "fake_console.hpp"
#include "process.hpp"

namespace almanac {
namespace {

#ifdef ALMANAC_SANITIZED
constexpr std::size_t LARGE = std::size_t{8} << 20;  // sanitizers: slower, and their own memory
constexpr int MANY_YEARS = 2000;
#else
constexpr std::size_t LARGE = std::size_t{256} << 20;
constexpr int MANY_YEARS = 100000;
constexpr long PEAK_LIMIT_KB = 4096;
#endif

// Produces the input piece by piece; an empty piece ends it.
using InputSource = std::function<std::string_view()>;

struct Outcome {
    int status = 0;
    long peak_kb = 0;
    std::size_t output_bytes = 0;
    bool output_matches = true;
};

// Compares output with an expected text made of a head and a block repeated
// count times, without holding either whole.
class ExpectedOutput {
public:
    ExpectedOutput(std::string head, std::string block, std::size_t count)
        : head_(std::move(head)), block_(std::move(block)), total_(head_.size() + block_.size() * count) {}

    bool matches(std::size_t offset, std::string_view piece) const {
        for (std::size_t i = 0; i < piece.size(); ++i) {
            if (offset + i >= total_ || piece[i] != at(offset + i)) return false;
        }
        return true;
    }
    std::size_t size() const { return total_; }

private:
    char at(std::size_t offset) const {
        return offset < head_.size() ? head_[offset] : block_[(offset - head_.size()) % block_.size()];
    }
    std::string head_;
    std::string block_;
    std::size_t total_;
};

Outcome run_program(const InputSource& next_piece, const ExpectedOutput& expected) {
    const auto program = testing_support::start_on_pipes();
    const pid_t child = program.child;
    ::signal(SIGPIPE, SIG_IGN);
    ::fcntl(program.input, F_SETFL, O_NONBLOCK);

    Outcome outcome;
    std::string_view piece = next_piece();
    int to_child = program.input;
    std::array<char, 1 << 16> buffer{};
    while (true) {
        pollfd fds[2] = {{program.output, POLLIN, 0}, {to_child, POLLOUT, 0}};
        ::poll(fds, to_child >= 0 ? 2 : 1, -1);
        if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
            const ssize_t got = ::read(program.output, buffer.data(), buffer.size());
            if (got <= 0) break;
            const std::string_view text(buffer.data(), static_cast<std::size_t>(got));
            if (outcome.output_matches && !expected.matches(outcome.output_bytes, text)) {
                outcome.output_matches = false;
            }
            outcome.output_bytes += text.size();
        }
        if (to_child >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t put = ::write(to_child, piece.data(), piece.size());
            if (put > 0) piece.remove_prefix(static_cast<std::size_t>(put));
            if (put < 0 && errno != EAGAIN) piece = {};
            if (piece.empty()) piece = put < 0 ? std::string_view() : next_piece();
            if (piece.empty()) {
                ::close(to_child);
                to_child = -1;
            }
        }
    }
    if (to_child >= 0) ::close(to_child);
    ::close(program.output);
    rusage usage{};
    ::wait4(child, &outcome.status, 0, &usage);
    outcome.peak_kb = usage.ru_maxrss;
    return outcome;
}

// A block of filler mapped at its first use, after the fork, and unmapped
// when done: a child forked later must not inherit it, since the pages a
// child starts with count in its peak.
class FillerBlock {
public:
    explicit FillerBlock(char filler) : filler_(filler) {}
    FillerBlock(const FillerBlock&) = delete;
    FillerBlock& operator=(const FillerBlock&) = delete;
    ~FillerBlock() {
        if (data_ != nullptr) ::munmap(data_, SIZE);
    }

    std::string_view first(std::size_t count) {
        if (data_ == nullptr) {
            data_ = static_cast<char*>(
                ::mmap(nullptr, SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            std::memset(data_, filler_, SIZE);
        }
        return {data_, std::min(count, SIZE)};
    }

private:
    static constexpr std::size_t SIZE = std::size_t{1} << 20;
    char filler_;
    char* data_ = nullptr;
};

// Input of head, then size bytes of filler, then tail.
InputSource generated(std::string head, char filler, std::size_t size, std::string tail) {
    auto chunk = std::make_shared<FillerBlock>(filler);
    auto state = std::make_shared<int>(0);
    auto left = std::make_shared<std::size_t>(size);
    auto texts = std::make_shared<std::pair<std::string, std::string>>(std::move(head), std::move(tail));
    return [=]() -> std::string_view {
        if (*state == 0) {
            *state = 1;
            if (!texts->first.empty()) return texts->first;
        }
        if (*state == 1 && *left > 0) {
            const std::string_view piece = chunk->first(*left);
            *left -= piece.size();
            return piece;
        }
        if (*state == 1) {
            *state = 2;
            return texts->second;
        }
        return {};
    };
}

std::string startup() {
    return std::string(TITLE_TEXT) + "\n" + std::string(ERA_TEXT) + "\n" +
           std::string(DEVIATION_TEXT) + "\n";
}

// What one year's round of the dialogue writes in stream mode.
std::string year_round(std::int32_t year) {
    testing_support::FakeConsole console;
    report_year(console, year);
    return std::string(YEAR_PROMPT) + "\n\n" + console.screen + "\n" + std::string(REPEAT_QUESTION) + "\n";
}

void expect_flat_and_right(const Outcome& outcome, const ExpectedOutput& expected) {
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.status;
    EXPECT_TRUE(outcome.output_matches);
    EXPECT_EQ(outcome.output_bytes, expected.size());
#ifndef ALMANAC_SANITIZED
    EXPECT_LT(outcome.peak_kb, PEAK_LIMIT_KB);
#endif
    std::printf("peak resident memory %ld KB, %zu bytes written\n", outcome.peak_kb, outcome.output_bytes);
}

TEST(BoundedMemory, HugeInputsAroundTheEntry) {
    struct Case {
        const char* what;
        std::string head;
        char filler;
        std::string tail;
        std::int32_t year;
    };
    const Case cases[] = {
        {"a line of blanks before the entry", "", ' ', "\n2000\nn", 2000},
        {"empty lines before the entry", "", '\n', "1999\nn", 1999},
        {"text after the entry on its line", "1582 ", 'x', "\nn", 1582},
        {"an entry far longer than 32 characters", "", '0', "7\nn", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExpectedOutput expected(startup(), year_round(c.year), 1);
        expect_flat_and_right(run_program(generated(c.head, c.filler, LARGE, c.tail), expected),
                              expected);
    }
}

TEST(BoundedMemory, HundredThousandYearsInOneStream) {
    auto left = std::make_shared<int>(MANY_YEARS);
    const InputSource years = [left]() -> std::string_view {
        if (*left == 0) return {};
        return --*left == 0 ? "2000\nn" : "2000\ny";
    };
    const ExpectedOutput expected(startup(), year_round(2000), MANY_YEARS);
    expect_flat_and_right(run_program(years, expected), expected);
}

}  // namespace
}  // namespace almanac
