#include "platform/Fonts.h"
#include "tests/support/GuiTestMain.h"

// The toolkit layer's tests take the first installed stand-in as it is: which
// face the preview can work with is the window's to judge.
int main(int argc, char** argv)
{
    return korvel::test::runGuiTests(
        argc, argv, [] { korvel::setUpFontSubstitutes([](const QString&, int) { return true; }); });
}
