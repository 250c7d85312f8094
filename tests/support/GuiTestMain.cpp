#include "platform/Fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

// Real widgets on Qt's offscreen platform unless the test runs under a real
// X server, whose wrapper sets the platform itself.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    korvel::setUpFontSubstitutes();
    return RUN_ALL_TESTS();
}
