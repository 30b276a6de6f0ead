#include "console/ending.hpp"

#include "console/console.hpp"
#include "console/exit_status.hpp"

namespace almanac {

void end_by_failed_input(Console& console, std::uint16_t site) {
    console.report_runtime_error(INPUT_ERROR, {CONSOLE_UNIT, site});
    throw ProgramExit{INPUT_ERROR};
}

void end_by_output_error(std::uint16_t site) {
    write_standard_error(runtime_error_text(OUTPUT_ERROR, {CONSOLE_UNIT, site}).view());
    throw ProgramExit{OUTPUT_ERROR};
}

}  // namespace almanac
