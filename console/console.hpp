// The screen-and-keyboard interface the dialogue and the report cells talk to.
//
// The screen is 80 columns wide: the console counts the cursor column of all
// it writes and, as soon as a character lands in the last column, writes a
// line break itself, so fixed-width cells arrange themselves in two columns on
// any terminal and in any file.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace almanac {

// Where a run-time failure was detected: two 16-bit numbers, shown in hex.
struct RuntimeErrorSite {
    std::uint16_t unit;
    std::uint16_t offset;
};

// "Runtime error NNN at UUUU:OOOO." and a line break; 32 characters at most.
struct RuntimeErrorText {
    char text[32];
    std::size_t length;

    std::string_view view() const { return {text, length}; }
};
RuntimeErrorText runtime_error_text(int number, RuntimeErrorSite site);

// Thrown by a console when the program must end at once (break key, failed
// output); carries the exit status. Whatever the console owed the user on the
// way out (the "^C", an error report) has been written before it is thrown.
struct ProgramExit {
    int status;
};

class Console {
public:
    static constexpr int SCREEN_WIDTH = 80;
    // The longest run plain_room hands out.
    static constexpr std::size_t PLAIN_RUN_LIMIT = 128;
    // The least output a console has: the room a PlainWriter takes, such
    // as a year's cells, fits in it.
    static constexpr std::size_t MIN_OUTPUT = 4096;

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    virtual ~Console() = default;

    // Writes the text at the cursor as one write. "\n" is the line break,
    // "\b" steps back one column.
    void write(std::string_view text);
    // The same for a text with neither, such as a report cell. Inline, so
    // that a fixed text of up to PLAIN_RUN_LIMIT characters is copied in a
    // few stores.
    void write_plain(std::string_view text) {
        if (text.size() <= PLAIN_RUN_LIMIT) {
            put_plain_run(text);
        } else {
            put_run(text);
        }
        end_write();
    }
    // Writes one character of `width` columns, in however many bytes it comes.
    void write_character(std::string_view bytes, int width);
    void write_line_break() {
        put_line_break();
        end_write();
    }

    // Room in the output for a run of at most `size` characters with neither
    // a line break nor a backspace; the caller writes its text there, then
    // hands on the first `count` characters with commit_plain, as one write.
    // Both are inline: a report cell costs a bounds check, its own stores and
    // column arithmetic.
    char* plain_room(std::size_t size) {
        assert(size <= PLAIN_RUN_LIMIT);
        // Two bytes beyond the run: the line breaks of a run that crosses the
        // line end twice.
        if (output_.size() - length_ < size + 2) make_room();
        return output_.data() + length_;
    }
    void commit_plain(std::size_t count) {
        place_run(count);
        end_write();
    }

    // Where a run leaves the output's end and the cursor column.
    struct Placed {
        std::size_t length;
        int column;
    };
    // Places a run of `count` characters, with neither a line break nor a
    // backspace, that stands at output[length], the cursor at `column`: puts
    // in the line breaks the screen needs, in the two bytes behind the run
    // and a line's, and returns where the output ends and the cursor stands.
    static constexpr Placed placed_run(char* output, std::size_t length, int column,
                                       std::size_t count) {
        const auto room = static_cast<std::size_t>(SCREEN_WIDTH - column);
        if (count <= room) {
            // A run that fits ends the line or stays within it: the break is
            // stored behind it either way, in the room plain_room keeps, and
            // counted only when the line ends; no branch on which.
            const bool ends_line = count == room;
            output[length + count] = '\n';
            return {length + count + (ends_line ? 1 : 0),
                    ends_line ? 0 : column + static_cast<int>(count)};
        }
        return placed_wrapping_run(output, length, column, count);
    }
    // The same for a run that goes on past the line's end: a break where the
    // run reaches the last column, and one more each full line after; the
    // text behind each moves up, the last part first.
    static constexpr Placed placed_wrapping_run(char* output, std::size_t length, int column,
                                                std::size_t count) {
        const auto room = static_cast<std::size_t>(SCREEN_WIDTH - column);
        char* const run = output + length;
        const std::size_t breaks = 1 + (count - room) / SCREEN_WIDTH;
        std::size_t end = count;
        for (std::size_t b = breaks; b > 0; --b) {
            const std::size_t at = room + (b - 1) * SCREEN_WIDTH;
            // Nothing follows the break of a cell that ends at the line's end.
            if (end > at) move_chars(run + at, end - at, run + at + b);
            run[at + b - 1] = '\n';
            end = at;
        }
        return {length + count + breaks, static_cast<int>((count - room) % SCREEN_WIDTH)};
    }

    // Returns the next character of keyboard line entry, "\n" at each line
    // end; waits for a line when the current one is used up. Nothing at the
    // end of input.
    virtual std::optional<char> read_entry_char() = 0;

    // Drops what is left of the current entry line, its line end included.
    virtual void discard_entry_line() = 0;

    // Returns one key without echo: its code, or 0 and then, at the next call,
    // the scan code of an extended key. Nothing at the end of input.
    virtual std::optional<std::uint8_t> read_key() = 0;

    // Writes the run-time error report to standard output.
    virtual void report_runtime_error(int number, RuntimeErrorSite site) = 0;

    // Cursor column, 0 to 79.
    int column() const { return column_; }

protected:
    // The console's writes go into output; after each one, after_write runs
    // when after_every_write is set or the attention flag is up (a signal
    // handler raises it).
    Console(std::span<char> output, bool after_every_write,
            const volatile std::sig_atomic_t& attention);

    // The output is too full for what comes next: hands on what it holds.
    virtual void make_room() = 0;
    // Runs after a write, as the constructor says.
    virtual void after_write() = 0;

    std::string_view output() const { return {output_.data(), length_}; }
    void drop_output(std::size_t count);
    // Adds text to the output as it is, the column left alone.
    void append(std::string_view text);
    void set_column(int column) { column_ = column; }

private:
    // Moves count characters up to a place that may overlap them: by memmove
    // at run time.
    static constexpr void move_chars(const char* from, std::size_t count, char* to) {
        if (std::is_constant_evaluated()) {
            std::copy_backward(from, from + count, to + count);
        } else {
            std::memmove(to, from, count);
        }
    }
    // Places a run of `count` characters that stands at the end of the
    // output, and moves the column.
    void place_run(std::size_t count) {
        const Placed placed = placed_run(output_.data(), length_, column_, count);
        length_ = placed.length;
        column_ = placed.column;
    }
    void put_line_break() {
        if (length_ == output_.size()) make_room();
        output_[length_++] = '\n';
        column_ = 0;
    }
    // Puts a run of at most PLAIN_RUN_LIMIT characters with neither a line
    // break nor a backspace.
    void put_plain_run(std::string_view text) {
        std::memcpy(plain_room(text.size()), text.data(), text.size());
        place_run(text.size());
    }
    void put_run(std::string_view text);
    void end_write() {
        if (after_every_write_ || attention_ != 0) after_write();
    }

    // For PlainWriter: makes the room when the output has less, and
    // returns where the output ends. Out of line, so that the writer's
    // runs hold none of what it needs.
    char* end_with_room(std::size_t room);

    friend class PlainWriter;

    std::span<char> output_;
    std::size_t length_ = 0;
    int column_ = 0;
    bool after_every_write_;
    const volatile std::sig_atomic_t& attention_;
};

// Writes plain runs one after another straight into a console's output,
// each as one write, as plain_room and commit_plain do: for many short
// runs in a row, such as a year's report cells. The room they take in all
// is made once, when the writer takes up the output, and again only when
// the console has run after a write. The output's end and the cursor
// column are held here between the runs, where the compiler keeps them in
// registers (the text stored into the output could, for all it knows,
// change the console's own), and are handed back to the console whenever
// it runs after a write, and at the end.
class PlainWriter {
public:
    // `room`: what the runs take of the output in all, with their line
    // breaks and whatever is stored past the end of each; at most
    // Console::MIN_OUTPUT.
    PlainWriter(Console& console, std::size_t room)
        : console_(console),
          after_write_flag_(console.after_every_write_ ? &ALWAYS : &console.attention_),
          room_(room) {
        take_up();
    }
    PlainWriter(const PlainWriter&) = delete;
    PlainWriter& operator=(const PlainWriter&) = delete;
    ~PlainWriter() {
        if (held_) hand_back();
    }

    // Where the next run goes: it has neither a line break nor a
    // backspace, and is handed on with commit or commit_placed.
    char* end() const { return end_; }
    // As Console::commit_plain, for the run of `count` characters at end().
    void commit(std::size_t count) { commit_placed(Console::placed_run(end_, 0, column_, count)); }
    // The same for a run put at end() with its line breaks in place, as
    // Console::placed_run places it at the cursor's column from the
    // output's length 0.
    void commit_placed(const Console::Placed& placed) {
        end_ += placed.length;
        column_ = placed.column;
        if (*after_write_flag_ != 0) {
            hand_back();
            console_.after_write();
            take_up();
        }
    }
    // The text before a blank tail that commit_blank_tailed moves.
    static constexpr std::size_t MOVED_TEXT = 48;
    // As commit, for a run of `count` characters, at most MOST and fewer
    // than two lines', that is blank from text_end (at most MOVED_TEXT,
    // and no more than the count) on, stored at end() with two more blanks
    // behind it and room for MOVED_TEXT + 1 characters past text_end. The
    // line break that falls within its text moves the text after it on by
    // a fixed MOVED_TEXT characters; one that falls in the blank tail
    // moves blanks onto blanks, so needs only its own store, as does a
    // second, which only a run of a line or more can reach.
    template <std::size_t MOST>
    void commit_blank_tailed(std::size_t count, std::size_t text_end) {
        constexpr auto width = static_cast<std::size_t>(Console::SCREEN_WIDTH);
        static_assert(MOST < 2 * width);
        assert(text_end <= MOVED_TEXT && text_end <= count && count <= MOST);
        const std::size_t room = width - static_cast<std::size_t>(column_);
        if (room < text_end) {
            // Through a copy, which the compiler keeps in registers: a
            // moving call would cost more than the move.
            std::array<char, MOVED_TEXT> text;
            std::memcpy(text.data(), end_ + room, MOVED_TEXT);
            std::memcpy(end_ + room + 1, text.data(), MOVED_TEXT);
        }
        // Behind the run when it fits the line, as placed_run stores it.
        end_[std::min(room, count)] = '\n';
        std::size_t length = count;
        std::size_t column = static_cast<std::size_t>(column_) + count;
        if (column >= width) {
            column -= width;
            ++length;
        }
        if constexpr (MOST >= width) {
            if (column >= width) {
                column -= width;
                ++length;
                end_[room + width + 1] = '\n';
            }
        }
        commit_placed({length, static_cast<int>(column)});
    }
    // The cursor column.
    int column() const { return column_; }

private:
    void take_up() {
        end_ = console_.end_with_room(room_);
        column_ = console_.column_;
        held_ = true;
    }
    void hand_back() {
        console_.length_ = static_cast<std::size_t>(end_ - console_.output_.data());
        console_.column_ = column_;
        held_ = false;
    }

    // Up for good: the flag of a console that runs after every write.
    static constexpr volatile std::sig_atomic_t ALWAYS = 1;

    Console& console_;
    // The one flag that says whether the console runs after a write: the
    // attention flag, or ALWAYS.
    const volatile std::sig_atomic_t* after_write_flag_;
    std::size_t room_;
    char* end_ = nullptr;
    int column_ = 0;
    bool held_ = false;  // the console's end and column are the ones here, not its own
};

}  // namespace almanac
