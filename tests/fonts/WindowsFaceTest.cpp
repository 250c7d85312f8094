#include "platform/Fonts.h"
#include "platform/PushButton.h"
#include "tests/support/WindowFixture.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using WindowsFace = test::WindowFixture;

// The Windows face installed, listed by Qt under its English name: it is the
// face itself, so nothing stands in for it.
TEST_F(WindowsFace, FoundByItsOtherName)
{
    EXPECT_EQ(installedFace(JapaneseGothicFace).toStdString(), "MS PGothic");
    EXPECT_EQ(QFontInfo(window.btnClear->font()).family().toStdString(), "MS PGothic");
}

} // namespace
} // namespace korvel
