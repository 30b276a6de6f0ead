// The stand-in console of the tests and the benchmark: a scripted input and
// a screen in memory. Input behaves as a stream: line entry and key reads
// take the same bytes in turn.
//
// Its screen is kept or only counted. Kept, for the tests: each write goes
// to `screen` as it ends and is counted in `writes`, and the output buffer
// is the smallest a console may have, so that long writes make room in it
// on the way, as the real consoles' do at their ends. Counted, for the benchmark: as in the stream
// console, nothing runs after a write, and the output buffer is emptied only
// when full; written() says how many bytes went out either way.
#pragma once

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"

namespace almanac::testing_support {

enum class Screen : std::uint8_t { kept, counted };

template <std::size_t BUFFER_SIZE>
class StandInConsole final : public Console {
public:
    explicit StandInConsole(std::string input = {}, Screen screen_mode = Screen::kept)
        : Console(buffer_, screen_mode == Screen::kept, no_signal),
          input_(std::move(input)),
          keeps_screen_(screen_mode == Screen::kept) {}

    std::optional<char> read_entry_char() override {
        if (position_ == input_.size()) return std::nullopt;
        return input_[position_++];
    }

    void discard_entry_line() override {
        while (position_ < input_.size() && input_[position_++] != '\n') {
        }
    }

    std::optional<std::uint8_t> read_key() override {
        if (position_ == input_.size()) return std::nullopt;
        return static_cast<std::uint8_t>(input_[position_++]);
    }

    void report_runtime_error(int number, RuntimeErrorSite site) override {
        error_report += runtime_error_text(number, site).view();
    }

    std::string_view unread() const { return std::string_view(input_).substr(position_); }
    // Every byte written so far, wrapping line breaks included.
    std::size_t written() const { return taken_ + output().size(); }

    std::string screen;        // everything written, when kept
    std::string error_report;  // what went to standard output as a run-time error
    int writes = 0;            // when kept

private:
    void make_room() override { take_output(); }
    void after_write() override {
        take_output();
        ++writes;
    }
    void take_output() {
        if (keeps_screen_) screen += output();
        taken_ += output().size();
        drop_output(output().size());
    }

    inline static const volatile std::sig_atomic_t no_signal = 0;
    std::array<char, BUFFER_SIZE> buffer_{};

    std::string input_;
    std::size_t position_ = 0;
    bool keeps_screen_;
    std::size_t taken_ = 0;
};

// The tests' console: its screen kept, in the smallest buffer.
using FakeConsole = StandInConsole<Console::MIN_OUTPUT>;

}  // namespace almanac::testing_support
