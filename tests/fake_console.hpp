// A console over a scripted input and a captured screen, for the dialogue and
// the cells. Input behaves as a stream: line entry and key reads take the
// same bytes in turn. Its output buffer is small, so that long writes make
// room in it on the way, as the real consoles' do at their ends.
#pragma once

#include <array>
#include <csignal>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"

namespace almanac::testing_support {

class FakeConsole final : public Console {
public:
    explicit FakeConsole(std::string input = {})
        : Console(buffer_, true, no_signal), input_(std::move(input)) {}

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

    std::string screen;        // everything written, wrapping line breaks included
    std::string error_report;  // what went to standard output as a run-time error
    int writes = 0;

private:
    void make_room() override { take_output(); }
    void after_write() override {
        take_output();
        ++writes;
    }
    void take_output() {
        screen += output();
        drop_output(output().size());
    }

    static constexpr std::size_t BUFFER_SIZE = 256;
    inline static const volatile std::sig_atomic_t no_signal = 0;
    std::array<char, BUFFER_SIZE> buffer_{};

    std::string input_;
    std::size_t position_ = 0;
};

}  // namespace almanac::testing_support
