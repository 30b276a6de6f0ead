#include "console/posix_console.hpp"

int main() { return almanac::run_program(); }
