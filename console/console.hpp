// The screen-and-keyboard interface the dialogue and the report cells talk to.
//
// The screen is 80 columns wide: the console counts the cursor column of all
// it writes and, as soon as a character lands in the last column, writes a
// line break itself, so fixed-width cells arrange themselves in two columns on
// any terminal and in any file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

    Console() = default;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    virtual ~Console() = default;

    // Writes the text at the cursor as one write. "\n" is the line break,
    // "\b" steps back one column.
    void write(std::string_view text);
    // The same for a text with neither, such as a report cell.
    void write_plain(std::string_view text);
    // Room in the output for a run of at most `size` characters with neither
    // a line break nor a backspace; the caller writes its text there, then
    // hands on the first `count` characters with commit_plain, as one write.
    char* plain_room(std::size_t size);
    void commit_plain(std::size_t count);
    // Writes one character of one column, in however many bytes it comes.
    void write_character(std::string_view bytes);
    void write_line_break() { write("\n"); }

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
    // Hands on text that already carries its wrapping line breaks.
    virtual void put(std::string_view text) = 0;

    // Runs after every write: flushing, and acting on a pending break.
    virtual void after_write() {}

    // The cursor stands at the start of a line the console did not write.
    void cursor_at_line_start() { column_ = 0; }

private:
    // Puts a text with no line break and no backspace, breaking the line
    // after the last column.
    void put_run(std::string_view text);

    static constexpr std::size_t PLAIN_ROOM = 128;

    int column_ = 0;
    std::array<char, PLAIN_ROOM> plain_{};  // what plain_room hands out
};

}  // namespace almanac
