// The terminal console in a page (xterm.js): the program runs as
// WebAssembly in the page, and the terminal hands it the bytes a terminal
// sends for each key, which go through the same key decoder and line entry
// as on a POSIX terminal; its writes go to the terminal, which turns each
// line feed into a carriage return and a line feed.
//
// A wait for a key gives the page back (Asyncify): the program sleeps on a
// promise that the next key, or the break, keeps, and uses no time meanwhile.
// Output goes to the terminal when its buffer is full and before each wait
// for a key, and waits while the terminal has more to show than it has
// shown, as a write to a busy terminal waits:
// so a break during a long listing is acted on within a few lines of what
// the terminal shows. The page turns Ctrl-C into the break, as a terminal's
// interrupt character is; there is no job control, hangup or terminal mode.
#include "console/terminal_console.hpp"

#include <array>
#include <csignal>
#include <string_view>

#include "console/exit_status.hpp"
#include "console/keys.hpp"
#include "console/line_entry.hpp"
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

struct TerminalConsole::Platform {
    Platform() { web::attach_break_flag(&break_flag); }

    [[noreturn]] void act_on_break();
    // The next byte the terminal sent, waiting up to timeout_ms (-1: for
    // ever); nothing on time-out.
    std::optional<std::uint8_t> read_byte(int timeout_ms);
    std::optional<Key> next_key();

    std::array<char, Console::MIN_OUTPUT> output_buffer{};
    std::optional<std::uint8_t> unfed;  // read, not yet taken by the decoder
    KeyDecoder decoder;
    LineEntry entry;
    // Only the break raises the flag that brings the console to after_write.
    TerminalConsole console{*this, output_buffer, false, break_flag};
};

bool TerminalConsole::usable() { return web::page_has_terminal(); }

TerminalConsole& TerminalConsole::open() {
    static Platform platform;
    return platform.console;
}

// The page keeps no settings of the program's to give back.
TerminalConsole::~TerminalConsole() = default;

void TerminalConsole::after_write() { show_output(); }

// Hands the output to the terminal, waits while it is behind, and acts on
// a break.
void TerminalConsole::show_output() {
    const std::string_view text = output();
    if (!text.empty()) {
        const bool behind = web::write_to_terminal(text);
        drop_output(text.size());
        if (behind) web::wait_until_shown();
    }
    if (break_flag != 0) platform_.act_on_break();
}

// Keys typed before the break are dropped with the output not yet handed on.
void TerminalConsole::Platform::act_on_break() {
    console.drop_output(console.output().size());
    web::discard_keys();
    web::write_to_terminal("^C\n");
    throw ProgramExit{BREAK_STATUS};
}

// The output is shown before every wait; a byte the terminal has sent is
// taken without a wait.
std::optional<std::uint8_t> TerminalConsole::Platform::read_byte(int timeout_ms) {
    console.show_output();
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
std::optional<Key> TerminalConsole::Platform::next_key() {
    while (true) {
        if (!unfed) unfed = read_byte(decoder.pending() ? ESCAPE_TIMEOUT_MS : -1);
        if (!unfed) {
            if (auto key = decoder.finish()) return key;
            continue;
        }
        const KeyDecoder::Step step = decoder.feed(*unfed);
        if (step.byte_used) unfed.reset();
        if (step.key) return step.key;
    }
}

std::optional<char> TerminalConsole::read_entry_char() {
    return platform_.entry.next_char(*this, EDITING, SCREEN_WIDTH, [this] { return platform_.next_key(); });
}

void TerminalConsole::discard_entry_line() { platform_.entry.discard_line(); }

// A paste is one key, taken whole.
std::optional<std::uint8_t> TerminalConsole::read_key() {
    Platform& p = platform_;
    if (const auto scan_code = p.entry.take_scan_code()) return scan_code;
    const std::optional<Key> key = p.next_key();
    if (key && key->paste == Paste::begins) {
        for (auto part = p.next_key(); part && part->paste != Paste::ends; part = p.next_key()) {
        }
    }
    return p.entry.key_code(key);
}

}  // namespace almanac
