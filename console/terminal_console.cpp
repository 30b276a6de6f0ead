#include "console/terminal_console.hpp"

namespace almanac {

TerminalConsole::TerminalConsole(Platform& platform, std::span<char> output, bool after_every_write,
                                 const volatile std::sig_atomic_t& attention)
    : Console(output, after_every_write, attention), platform_(platform) {}

// The report ends its line, so the cursor is back in the first column.
void TerminalConsole::report_runtime_error(int number, RuntimeErrorSite site) {
    append(runtime_error_text(number, site).view());
    set_column(0);
    after_write();
}

}  // namespace almanac
