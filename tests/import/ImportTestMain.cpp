#include "platform/Application.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Decoding needs no window system; the reasons are Japanese, as in the program.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    korvel::Application::loadToolkitTranslations();
    return RUN_ALL_TESTS();
}
