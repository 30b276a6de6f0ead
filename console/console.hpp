// The screen-and-keyboard interface the dialogue and the report cells talk to.
//
// The screen is 80 columns wide: the console counts the cursor column of all
// it writes and, as soon as a character lands in the last column, writes a
// line break itself, so fixed-width cells arrange themselves in two columns on
// any terminal and in any file.
#pragma once

#include <algorithm>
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
    // The least output a console holds before it hands it on.
    static constexpr std::size_t MIN_OUTPUT = 4096;

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    virtual ~Console() = default;

    // Writes the text at the cursor as one write. "\n" is the line break,
    // "\b" steps back one column.
    void write(std::string_view text);
    // The same for a text with neither, such as a report cell.
    void write_plain(std::string_view text) {
        put_run(text);
        end_write();
    }
    // Writes one character of `width` columns, in however many bytes it comes.
    void write_character(std::string_view bytes, int width);
    void write_line_break();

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
    // The screen's one rule for its width: the cursor moves on by the width
    // of what was just put before out, and a character that lands in the
    // last column ends the line. Returns where the output goes on.
    static char* advance(char* out, int& column, int width) {
        column += width;
        if (column < SCREEN_WIDTH) return out;
        *out = '\n';
        column = 0;
        return out + 1;
    }
    // Places a text with neither a line break nor a backspace at out, the
    // cursor at column: each piece but the last fills the rest of a line.
    static char* place(char* out, int& column, std::string_view text) {
        while (text.size() > static_cast<std::size_t>(SCREEN_WIDTH - column)) {
            const auto count = static_cast<std::size_t>(SCREEN_WIDTH - column);
            std::memcpy(out, text.data(), count);
            out = advance(out + count, column, static_cast<int>(count));
            text.remove_prefix(count);
        }
        char* const end = advance(out + text.size(), column, static_cast<int>(text.size()));
        std::memcpy(out, text.data(), text.size());
        return end;
    }
    // Whether the output has room for a text of `size` bytes and the line
    // breaks its wrapping can add, one after a byte at most.
    bool has_room(std::size_t size) const { return output_.size() - length_ >= 2 * size; }
    // Puts a text with neither a line break nor a backspace at the cursor.
    // The output's end and the column are held in locals while it is placed:
    // the text's stores could otherwise reach the console's own members.
    void put_run(std::string_view text) {
        if (!has_room(text.size())) [[unlikely]] return put_run_making_room(text);
        int column = column_;
        length_ = static_cast<std::size_t>(place(output_.data() + length_, column, text) - output_.data());
        column_ = column;
    }
    void put_run_making_room(std::string_view text);
    void put_line_break();
    void end_write() {
        if (*after_write_flag_ != 0) after_write();
    }

    std::span<char> output_;
    std::size_t length_ = 0;
    int column_ = 0;
    // Up when after_write is to run: the attention flag, or one always up.
    const volatile std::sig_atomic_t* after_write_flag_;
};

}  // namespace almanac
