#include "console/web/page.hpp"

#include <emscripten.h>

#include "console/ending.hpp"

// The terminal's side is the page's script (web/page.js).
EM_JS(int, almanac_page_has_terminal, (), {
    return typeof Module !== "undefined" && typeof Module.almanacTerminal === "object" ? 1 : 0;
});
EM_JS(void, almanac_attach_break_flag, (int address), {
    Module.almanacTerminal.attachBreakFlag(address);
});
EM_JS(int, almanac_write_to_terminal, (const char* text, std::size_t length), {
    return Module.almanacTerminal.write(HEAPU8.slice(text, text + length)) ? 1 : 0;
});
EM_ASYNC_JS(void, almanac_wait_until_shown, (), {
    await Module.almanacTerminal.caughtUp();
});
EM_JS(int, almanac_take_key_byte, (), {
    return Module.almanacTerminal.takeByte();
});
EM_ASYNC_JS(void, almanac_wait_for_key, (int timeout_ms), {
    await Module.almanacTerminal.keyOrTimeout(timeout_ms);
});
EM_JS(void, almanac_discard_keys, (), {
    Module.almanacTerminal.discardKeys();
});
// Node.js reads and writes its descriptors synchronously; a pipe with
// nothing in it yet reports EAGAIN, and the read is tried again.
EM_JS(long, almanac_read_standard_input, (std::uint8_t* room, std::size_t size), {
    const fs = require("fs");
    while (true) {
        try {
            return fs.readSync(0, HEAPU8, room, size, null);
        } catch (error) {
            if (error.code === "EOF") return 0;
            if (error.code !== "EAGAIN") return -1;
        }
    }
});
// 0: all written; 1: the reader of a pipe has gone; 2: another failure.
EM_JS(int, almanac_write_to, (int descriptor, const char* text, std::size_t length), {
    const fs = require("fs");
    let done = 0;
    while (done < length) {
        try {
            done += fs.writeSync(descriptor, HEAPU8, text + done, length - done);
        } catch (error) {
            if (error.code === "EPIPE") return 1;
            if (error.code !== "EAGAIN") return 2;
        }
    }
    return 0;
});

namespace almanac::web {

bool page_has_terminal() { return almanac_page_has_terminal() != 0; }

void attach_break_flag(volatile std::sig_atomic_t* flag) {
    almanac_attach_break_flag(static_cast<int>(reinterpret_cast<std::uintptr_t>(flag)));
}

bool write_to_terminal(std::string_view text) {
    return almanac_write_to_terminal(text.data(), text.size()) != 0;
}

void wait_until_shown() { almanac_wait_until_shown(); }

std::optional<std::uint8_t> take_key_byte() {
    const int byte = almanac_take_key_byte();
    if (byte < 0) return std::nullopt;
    return static_cast<std::uint8_t>(byte);
}

void wait_for_key(int timeout_ms) { almanac_wait_for_key(timeout_ms); }

void discard_keys() { almanac_discard_keys(); }

long read_standard_input(std::span<std::uint8_t> room) {
    return almanac_read_standard_input(room.data(), room.size());
}

WriteOutcome write_standard_output(std::string_view text) {
    return static_cast<WriteOutcome>(almanac_write_to(1, text.data(), text.size()));
}

}  // namespace almanac::web

namespace almanac {

void write_standard_error(std::string_view text) {
    static_cast<void>(almanac_write_to(2, text.data(), text.size()));
}

}  // namespace almanac
