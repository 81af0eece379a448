/*
 * Compares a pixel count with the output file's limit and words the warning, which goes to
 * standard error.
 */
#include "common/output_limit.h"

#include <cstdio>

#include "common/console.h"

std::string output_limit_warning(std::string_view program, std::int64_t pixels) {
    // The limit itself still fits: 715,827,882 pixels make 2,147,483,646 bytes, while one more
    // would need 2,147,483,649.
    if (pixels <= most_output_pixels) return {};
    return std::string(program) + ": warning: " + std::to_string(pixels) + " pixels make " +
           std::to_string(3 * pixels) + " output bytes, but an output file ends at byte " +
           std::to_string(last_output_position) +
           ": the conversion will stop with 6 \"Overflow\" after " +
           std::to_string(most_output_pixels) + " pixels";
}

void warn_of_output_limit(std::string_view program, std::int64_t pixels) {
    const std::string warning = output_limit_warning(program, pixels);
    if (warning.empty()) return;
    flush_console();
    std::fprintf(stderr, "%s\n", warning.c_str());
    std::fflush(stderr);
}
