#include "app/UMain.h"

#include <QTest>

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Runs once for each screen layout in CMakeLists.txt, which gives in
// KORVEL_EXPECTED_FRAME where the framed window must open on it.
TEST(ScreenPlacement, WindowOpensWithItsWholeFrameOnTheScreen)
{
    const QStringList expected = qEnvironmentVariable("KORVEL_EXPECTED_FRAME").split(u',');
    ASSERT_EQ(expected.size(), 2) << "KORVEL_EXPECTED_FRAME must be x,y";

    TfrmKorvel window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QRect frame = window.frameGeometry();
    EXPECT_EQ(frame.x(), expected[0].toInt());
    EXPECT_EQ(frame.y(), expected[1].toInt());
    EXPECT_EQ(window.width(), 532);
    EXPECT_EQ(window.height(), 257);
}

} // namespace
} // namespace korvel
