#include "app/UMain.h"
#include "platform/PushButton.h"
#include "raster/CanvasFont.h"
#include "raster/Fonts.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/WindowFixture.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

bool japaneseLocale()
{
    return isJapaneseLocale(
        environmentLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
}

// Whatever the locale calls it, and Qt lists it as, the face is VL PGothic.
testing::AssertionResult isVlPGothic(const QString& family)
{
    if (family == QStringLiteral("VL PGothic") || family == QStringLiteral("VL Pゴシック"))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << family.toStdString();
}

using JapaneseDesktop = test::WindowFixture;

// VL PGothic, IPA and Noto Sans CJK installed, as on a Japanese desktop: the
// preview and the captions are in VL PGothic under every locale.
TEST_F(JapaneseDesktop, ThePreviewAndTheCaptionsAreInVlPGothic)
{
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")));
    EXPECT_TRUE(isVlPGothic(installedFace(JapaneseGothicFace)));
    EXPECT_TRUE(isVlPGothic(QFontInfo(window.btnClear->font()).family()));
    const QFont canvas = canvasFont({JapaneseGothicFace, 0xFF000000, defaultFontPixelSize()});
    EXPECT_TRUE(isVlPGothic(QFontInfo(canvas).family()));
    // 9 points under a Japanese locale, 8 elsewhere.
    EXPECT_EQ(defaultFontPixelSize(), japaneseLocale() ? 12 : 11);
    if (japaneseLocale()) {
        EXPECT_EQ(Probe::previewLineHeight(window), 12);
    }
}

} // namespace
} // namespace korvel
