#pragma once

namespace korvel::test {

// Runs the GoogleTest cases of a binary of real widgets, on Qt's offscreen
// platform unless the test runs under a real X server, whose wrapper sets the
// platform itself; setUpFonts runs once the application object exists.
int runGuiTests(int argc, char** argv, void (*setUpFonts)());

} // namespace korvel::test
