#include "app/UMain.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

using ScreenPlacement = test::WindowFixture;

// Runs once for each screen layout in CMakeLists.txt, which gives in
// KORVEL_EXPECTED_FRAME where the framed window must open on it.
TEST_F(ScreenPlacement, WindowOpensWithItsWholeFrameOnTheScreen)
{
    const QStringList expected = qEnvironmentVariable("KORVEL_EXPECTED_FRAME").split(u',');
    ASSERT_EQ(expected.size(), 2) << "KORVEL_EXPECTED_FRAME must be x,y";

    const QRect frame = window.frameGeometry();
    EXPECT_EQ(frame.x(), expected[0].toInt());
    EXPECT_EQ(frame.y(), expected[1].toInt());
    EXPECT_EQ(window.width(), 532);
    EXPECT_EQ(window.height(), 257);
}

} // namespace
} // namespace korvel
