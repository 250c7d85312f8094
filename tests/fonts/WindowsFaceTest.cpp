#include "platform/PushButton.h"
#include "raster/Fonts.h"
#include "tests/support/WindowFixture.h"

#include <QFontInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

using WindowsFace = test::WindowFixture;

// The Windows face installed, which Qt lists under its English name except
// under a Japanese locale: it is the face itself, so nothing stands in for it.
TEST_F(WindowsFace, FoundByItsOtherName)
{
    const std::string listed
        = QLocale::system().language() == QLocale::Japanese ? "ＭＳ Ｐゴシック" : "MS PGothic";
    EXPECT_EQ(installedFace(JapaneseGothicFace).toStdString(), listed);
    EXPECT_EQ(QFontInfo(window.btnClear->font()).family().toStdString(), listed);
}

} // namespace
} // namespace korvel
