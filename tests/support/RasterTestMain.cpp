#include "tests/support/StandIns.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// Drawing needs the application object for its fonts, and no widgets.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    korvel::test::takeFirstStandIn();
    return RUN_ALL_TESTS();
}
