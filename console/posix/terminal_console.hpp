// The console on a terminal: standard input and output are both terminals.
//
// The terminal runs without canonical input and without echo for the whole
// run, so keys typed during the walk wait unechoed; line entry is the
// console's own (LineEditor), with echo and erase; escape sequences become
// extended keys. Every write is shown at once.
//
// Job control, as every reader of a terminal: Ctrl-Z gives the terminal back
// as it was found and stops the program. In the background, the program is
// stopped by the terminal (SIGTTOU) as soon as it needs it: before it writes
// anything when started there, whenever it waits for a key, and for any
// output the terminal refuses (stty tostop), whatever signal mask it
// inherited. At every continue, once it has the terminal again, the console
// reads the terminal's settings and width afresh and takes up its mode
// again. After a stop it can tell (its own, or one that took its mode off
// the terminal), it writes again what the dialogue waits under (the
// question, or the prompt and the entry as the line editor holds it), or
// else the screen line it was on, from its record of what the terminal has
// shown; a resize writes the entry again. A terminal that hangs up ends the program: the
// end of input while it waits for a key, failed output while it writes; as
// SIGHUP does, unless SIGHUP is ignored.
// A break in the background ends the program without touching the terminal
// but for the settings: every ending gives the user's back, from the
// background too where the terminal is still in the console's mode (a shell
// may take it over before the console has given it back, and leave it so).
// When the terminal is not the program's controlling terminal, its interrupt
// character is read as a key and acts as the break, and its suspend
// character is ignored.
//
// The terminal, the signal handlers and the buffers belong to the process,
// so there is one console: open() makes it the first time and returns it
// ever after, in static storage, buffers and all.
#pragma once

#include <termios.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/posix/io.hpp"
#include "console/line_editor.hpp"
#include "console/line_entry.hpp"
#include "console/screen_record.hpp"

namespace almanac {

// The fields of the terminal's settings the console's mode sets: the local
// flags in the mask, and the minimum count and time of a read.
struct ModeFields {
    tcflag_t local_flags;
    cc_t minimum;
    cc_t time;

    friend bool operator==(const ModeFields&, const ModeFields&) = default;
};

// What the console restores at every way out: the user's values of the
// fields its mode sets, put on top of whatever the terminal has then.
struct OwnedModes {
    tcflag_t mask;   // the local flags the console's mode turns off
    ModeFields user;
};

class TerminalConsole final : public Console {
public:
    // Whether standard input and output are both terminals.
    static bool usable();
    static TerminalConsole& open();
    ~TerminalConsole() override;

    // Acts on what is pending before the end; a break ends the program (255).
    void finish();

    std::optional<char> read_entry_char() override;
    void discard_entry_line() override;
    std::optional<std::uint8_t> read_key() override;
    void report_runtime_error(int number, RuntimeErrorSite site) override;

private:
    TerminalConsole();

    void make_room() override;
    void after_write() override;

    // Writes all the output, acting on signals as they come, and the redraw
    // they call for before the rest. Signals are acted on here and, while
    // the program waits stopped for the terminal, in wait_for_terminal.
    void settle();
    void act_on_signals();
    [[noreturn]] void act_on_break();
    bool stop(int signal_number);
    void come_back();
    void resize();
    void prepare_redraw(bool whole);
    // Where the entry's line, written whole from its first column, leaves
    // the cursor at the terminal's width (the first row's start where the
    // terminal has no escape sequences or no entry is shown); and whether
    // that line, as shown, reaches the margin, so that erasing on it may
    // have to cross a row.
    struct LinePlace {
        int row;     // from the line's first
        int column;  // the terminal's width where the cursor waits at the margin
    };
    LinePlace entry_line_end() const;
    bool entry_reaches_margin() const;
    // Waits stopped until the program has the terminal; false if it never can.
    bool wait_for_terminal();

    // Terminal modes.
    bool take_up_settings();
    void enter_raw_mode();
    void leave_raw_mode();
    bool apply(ModeFields fields) const;

    posix::WriteOutcome put_out(std::string_view text) const;

    // Input.
    void begin_wait();
    bool read_byte(int timeout_ms);
    void hang_up();
    std::optional<Key> next_key();
    std::optional<Key> next_typed_key();

    // Left to the zero of static storage: no page of them is touched before
    // it is used.
    std::array<char, 4096> output_buffer_;
    std::array<char, 65536> alternate_stack_;

    OwnedModes modes_{};
    EditingCharacters editing_{};
    cc_t interrupt_ = 0;  // read as keys where the terminal is not controlling
    cc_t suspend_ = 0;
    int columns_ = SCREEN_WIDTH;    // the terminal's width
    bool bare_line_feeds_ = false;  // the terminal puts no carriage return before a line feed
    bool erase_in_line_ = false;    // the terminal empties a line with ESC [ K

    bool settings_taken_ = false;
    bool comeback_owed_ = false;  // continued, not yet with the terminal again
    bool stopped_ = false;        // and stopped by the console's own stop before

    // What the terminal shows, and the text that writes it again after a
    // stop, written ahead of the rest of the output.
    ScreenRecord shown_;
    std::array<char, 8192> redraw_;
    std::size_t redraw_length_ = 0;
    std::size_t redraw_written_ = 0;
    bool redraw_at_wait_ = false;  // a come-back found the dialogue not yet waiting

    std::optional<std::uint8_t> unfed_;  // read, not yet taken by the decoder
    bool end_of_input_ = false;
    KeyDecoder decoder_;
    LineEntry entry_;
    bool awaiting_input_ = false;  // the dialogue waits for a key or an entry
    // The line the dialogue wrote last before it waited, ended by a line
    // break or with the entry after it.
    bool written_since_input_ = true;
    bool prompt_ends_line_ = true;
    std::array<char, ScreenRecord::DRAWN_BYTES> waited_on_;
    std::size_t waited_on_length_ = 0;
    // Where the cursor stands on the entry's line as the terminal shows it,
    // wrapped at its margin, where it empties lines by escape sequences; on
    // its first row otherwise.
    LinePlace entry_end_{0, 0};
};

}  // namespace almanac
