#include "app/PreviewFace.h"
#include "tests/support/GuiTestMain.h"

// The window's tests set the fonts up as the program does.
int main(int argc, char** argv)
{
    return korvel::test::runGuiTests(argc, argv, korvel::setUpPreviewFace);
}
