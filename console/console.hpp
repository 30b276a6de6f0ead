// The screen-and-keyboard interface the dialogue and the report cells talk to.
//
// The screen is 80 columns wide: the console counts the cursor column of all
// it writes and, as soon as a character lands in the last column, writes a
// line break itself, so fixed-width cells arrange themselves in two columns on
// any terminal and in any file.
#pragma once

#include <cassert>
#include <csignal>
#include <cstddef>
#include <cstdint>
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

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    virtual ~Console() = default;

    // Writes the text at the cursor as one write. "\n" is the line break,
    // "\b" steps back one column.
    void write(std::string_view text);
    // The same for a text with neither, such as a report cell.
    void write_plain(std::string_view text);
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
    // Places a run of `count` characters that stands at the end of the
    // output, with the line breaks the screen needs, and moves the column.
    void place_run(std::size_t count) {
        const auto room = static_cast<std::size_t>(SCREEN_WIDTH - column_);
        if (count <= room) {
            // A run that fits ends the line or stays within it: the break is
            // stored behind it either way, in the room plain_room keeps, and
            // counted only when the line ends; no branch on which.
            const bool ends_line = count == room;
            output_[length_ + count] = '\n';
            length_ += count + (ends_line ? 1 : 0);
            column_ = ends_line ? 0 : column_ + static_cast<int>(count);
        } else {
            place_wrapping_run(count);
        }
    }
    // The same for a run that goes on past the line's end.
    void place_wrapping_run(std::size_t count);
    void put_line_break();
    void put_run(std::string_view text);
    void end_write() {
        if (after_every_write_ || attention_ != 0) after_write();
    }

    std::span<char> output_;
    std::size_t length_ = 0;
    int column_ = 0;
    bool after_every_write_;
    const volatile std::sig_atomic_t& attention_;
};

}  // namespace almanac
