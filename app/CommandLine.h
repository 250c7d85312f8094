#pragma once

#include <cstdio>
#include <optional>

namespace korvel {

// The program's own options, --help (-h) and --version, answered in English
// on `out` before any window system is looked for, so that they work from a
// terminal without a display and under every locale. Returns the exit code
// where one was answered, else nothing: every other argument, Qt's own such
// as -platform and a file a launcher passes, is left to the window.
std::optional<int> AnswerCommandLine(int argc, char** argv, std::FILE* out);

} // namespace korvel
