/*
 * Scans the arguments left to right and answers the first option it knows, so `--version --help`
 * prints the version alone.
 */
#include "app/CommandLine.h"

#include <cstring>

namespace korvel {

std::optional<int> AnswerCommandLine(int argc, char** argv, std::FILE* out)
{
    // Starts past argv[0], the program's own name; with no further arguments nothing is answered.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs("Usage: korvel [--help] [--version]\n"
                       "\n"
                       "Paint a picture on a grid and hide it in a block of digits.\n"
                       "The window's keys are described in korvel(1).\n",
                       out);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            // KORVEL_VERSION must expand to a string literal, as only adjacent literals join.
            std::fputs("korvel " KORVEL_VERSION "\n", out);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace korvel
