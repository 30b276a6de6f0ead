#include "console/web/terminal_console.hpp"

#include <emscripten.h>

#include <csignal>

#include "console/exit_status.hpp"
#include "console/web/page.hpp"

namespace almanac {
namespace {

constexpr int ESCAPE_TIMEOUT_MS = 100;  // a key's bytes further apart than this are two keys
// The editing characters as xterm.js sends them: Backspace is DEL; Ctrl-W
// and Ctrl-U as on a terminal's default settings.
constexpr EditingCharacters EDITING{0x7F, 0x17, 0x15};

// Raised by the page when Ctrl-C is typed.
volatile std::sig_atomic_t break_flag = 0;

}  // namespace

bool TerminalConsole::usable() { return web::page_has_terminal(); }

TerminalConsole& TerminalConsole::open() {
    static TerminalConsole console;
    return console;
}

TerminalConsole::TerminalConsole() : Console(output_buffer_, false, break_flag) {
    web::attach_break_flag(&break_flag);
}

void TerminalConsole::finish() { settle(); }

void TerminalConsole::make_room() { settle(); }

// Only the break raises the flag that brings the console here.
void TerminalConsole::after_write() { settle(); }

void TerminalConsole::settle() {
    const std::string_view text = output();
    if (!text.empty()) {
        const bool behind = web::write_to_terminal(text);
        drop_output(text.size());
        if (behind) web::wait_until_shown();
    }
    if (break_flag != 0) act_on_break();
}

// Keys typed before the break are dropped with the output not yet handed on.
void TerminalConsole::act_on_break() {
    drop_output(output().size());
    web::discard_keys();
    web::write_to_terminal("^C\n");
    throw ProgramExit{BREAK_STATUS};
}

void TerminalConsole::report_runtime_error(int number, RuntimeErrorSite site) {
    append(runtime_error_text(number, site).view());
    set_column(0);
    settle();
}

// The output is shown before every wait; a byte the terminal has sent is
// taken without a wait.
std::optional<std::uint8_t> TerminalConsole::read_byte(int timeout_ms) {
    settle();
    std::optional<std::uint8_t> byte = web::take_key_byte();
    if (!byte) {
        web::wait_for_key(timeout_ms);
        byte = web::take_key_byte();
    }
    if (break_flag != 0) act_on_break();
    return byte;
}

// The next whole key; xterm.js sends a key's bytes together, a lone Escape
// is whole once nothing follows within the time-out. The page has no end
// of input.
std::optional<Key> TerminalConsole::next_key() {
    while (true) {
        if (!unfed_) unfed_ = read_byte(decoder_.pending() ? ESCAPE_TIMEOUT_MS : -1);
        if (!unfed_) {
            if (auto key = decoder_.finish()) return key;
            continue;
        }
        const KeyDecoder::Step step = decoder_.feed(*unfed_);
        if (step.byte_used) unfed_.reset();
        if (step.key) return step.key;
    }
}

std::optional<char> TerminalConsole::read_entry_char() {
    return entry_.next_char(*this, EDITING, SCREEN_WIDTH, [this] { return next_key(); });
}

void TerminalConsole::discard_entry_line() { entry_.discard_line(); }

// A paste is one key, taken whole.
std::optional<std::uint8_t> TerminalConsole::read_key() {
    if (const auto scan_code = entry_.take_scan_code()) return scan_code;
    const std::optional<Key> key = next_key();
    if (key && key->paste == Paste::begins) {
        for (auto part = next_key(); part && part->paste != Paste::ends; part = next_key()) {
        }
    }
    return entry_.key_code(key);
}

}  // namespace almanac
