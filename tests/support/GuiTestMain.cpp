#include "tests/support/GuiTestMain.h"

#include "platform/Application.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace korvel::test {

int runGuiTests(int argc, char** argv, void (*setUpFonts)())
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As the program: the toolkit's texts in the window's language.
    Application::loadToolkitTranslations();
    setUpFonts();
    return RUN_ALL_TESTS();
}

} // namespace korvel::test
