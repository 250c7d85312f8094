/*
 * Checks which Japanese gothic face the program settles on, how the locale decides its default
 * text size, and how points become pixels. Most tests walk a table or list of cases, and the trace
 * names the row a failure came from. The substitution tests compare names as Qt lists them, after
 * the fonts are resolved, since one face can go by two names. Two tests change state that the
 * whole process shares, the font substitutes and LC_ALL, and hold a scoped object while they do.
 */
#include "raster/Fonts.h"

#include "raster/CanvasFont.h"
#include "raster/TextOut.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StandIns.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace korvel {
namespace {

const QString DefaultStandIn = QStringLiteral("VL PGothic");

// The name Qt lists a face under, which under a Japanese locale is often its
// Japanese one (VL Pゴシック): the name the stand-ins are asked for by.
QString listedName(const QString& face)
{
    // QFontInfo tells the face actually matched, so a face that is not installed would give some
    // other face's name; the loop over GothicStandIns therefore asks hasFamily first.
    return QFontInfo(QFont(face)).family();
}

// Black on white, with the text starting at x = 1, so that column 0 stays white.
QImage drawnLines(const QString& face, int pixelSize, const QStringList& lines)
{
    const QFont font = canvasFont({face, 0xFF000000, pixelSize});
    const int lineHeight = QFontMetrics(font).height();
    QImage image(20 * pixelSize, lineHeight * static_cast<int>(lines.size()), QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    drawTextLines(image, lines.join(QStringLiteral("\r\n")), {1, 0, image.width(), image.height()},
                  font, 0xFF000000, 0xFFFFFFFF, lineHeight);
    return image;
}

// Cut from VL PGothic with its outlines and hinting untouched, the bundled face
// draws the preview's digits and the window's captions pixel for pixel as the
// original does, and so keeps the digits' holes wherever the original keeps them.
TEST(FontsTest, BundledFaceDrawsAsTheFaceItComesFrom)
{
    // Qt must know the bundled face before a font asks for it by name; otherwise it would match
    // another face and the comparison would prove nothing.
    registerBundledFace();
    const QStringList lines
        = {QStringLiteral("0123456789 R 1234567890"), QStringLiteral("クリア コピー プレビュー"),
           QStringLiteral("コルベルジェネレータ")};
    for (int pixelSize = 11; pixelSize <= 16; ++pixelSize) {
        SCOPED_TRACE(testing::Message() << pixelSize << " px");
        const QImage original = drawnLines(DefaultStandIn, pixelSize, lines);
        const QImage bundled = drawnLines(BundledGothicFace, pixelSize, lines);
        // The image height comes from each face's own metrics, so differing metrics show here,
        // before the lambda reads the original at the bundled image's coordinates.
        ASSERT_EQ(bundled.size(), original.size());
        EXPECT_TRUE(test::pixelsMatch(bundled, [&](int x, int y) { return original.pixel(x, y); }));
    }
}

TEST(FontsTest, ChoosesTheFirstFaceThatPassesElseTheFirst)
{
    // Passing at 12 px alone shows that the size reaches the check: at 11 px even B fails, and the
    // choice falls back to A.
    const FaceCheck onlyB
        = [](const QString& face, int pixelSize) { return face == "B" && pixelSize == 12; };
    EXPECT_EQ(chooseGothicFace({"A", "B", "C"}, 12, onlyB), "B");
    EXPECT_EQ(chooseGothicFace({"B", "A"}, 12, onlyB), "B");
    EXPECT_EQ(chooseGothicFace({"A", "B"}, 11, onlyB), "A");
    EXPECT_EQ(chooseGothicFace({"A", "C"}, 12, onlyB), "A");
    EXPECT_EQ(chooseGothicFace({}, 12, onlyB), QString());
}

TEST(FontsTest, WindowsFaceResolvesToTheChosenStandIn)
{
    // Were the Windows face itself installed, Qt would use it and no substitute would be needed,
    // so the checks below would mean nothing.
    ASSERT_FALSE(QFontDatabase::hasFamily(JapaneseGothicFace));
    const QString standIn = listedName(DefaultStandIn);
    EXPECT_EQ(QFontInfo(QFont(JapaneseGothicFace)).family(), standIn);
    EXPECT_EQ(installedFace(JapaneseGothicFace), standIn);
    EXPECT_EQ(installedFace(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(
        QFontInfo(canvasFont({JapaneseGothicFace, 0xFF000000, defaultFontPixelSize()})).family(),
        standIn);
}

// The check is a plain function pointer, so the table's lambdas cannot capture anything.
struct StandInCase {
    const char* name;
    bool (*passes)(const QString& face);
    bool everyFaceAsked; // else only the first installed one
    QString chosen;
};

// Copies DefaultStandIn when it is initialised, so it must stay below that constant in this file.
const StandInCase StandInCases[] = {
    {"the first installed face passes", [](const QString&) { return true; }, false, DefaultStandIn},
    {"only the bundled face passes", [](const QString& face) { return face == BundledGothicFace; },
     true, BundledGothicFace},
    {"none passes", [](const QString&) { return false; }, true, DefaultStandIn},
};

// Each question about a face costs start-up time, so the faces after the one
// that passes are never asked after; where none passes, the Windows face still
// resolves to an installed one.
TEST(FontsTest, StandInsAreCheckedUntilOnePasses)
{
    // Keeps the order of GothicStandIns, which is the order the faces must be asked about in; the
    // bundled face comes after them.
    QStringList installed;
    for (const QString& face : GothicStandIns)
        if (QFontDatabase::hasFamily(face))
            installed << listedName(face);
    const QString standIn = listedName(DefaultStandIn);
    ASSERT_EQ(installed.value(0), standIn);
    const test::FirstStandInAfterwards restore;
    // Nothing is reset between rows, so each call must replace the substitutes of the one before:
    // the second row moves the Windows face to the bundled one, the third moves it back.
    for (const StandInCase& row : StandInCases) {
        SCOPED_TRACE(row.name);
        QStringList asked;
        setUpFontSubstitutes([&](const QString& face, int) {
            asked << face;
            return row.passes(face);
        });
        EXPECT_EQ(asked,
                  row.everyFaceAsked ? installed + QStringList{BundledGothicFace}
                                     : QStringList{standIn});
        const QString chosen = listedName(row.chosen);
        EXPECT_EQ(installedFace(JapaneseGothicFace), chosen);
        EXPECT_EQ(QFontInfo(QFont(JapaneseGothicFace)).family(), chosen);
    }
}

// A null pointer stands for a variable that is not set, "" for one set to nothing.
struct LocaleCase {
    const char* name;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* expected;
};

const LocaleCase LocaleCases[] = {
    {"LC_ALL first", "ja_JP.UTF-8", "en_US.UTF-8", "de_DE", "ja_JP.UTF-8"},
    {"then LC_CTYPE", nullptr, "en_US.UTF-8", "ja_JP", "en_US.UTF-8"},
    {"then LANG", nullptr, nullptr, "ja_JP.eucJP", "ja_JP.eucJP"},
    {"empty values are skipped", "", "", "ja", "ja"},
    {"none set", nullptr, "", nullptr, ""},
};

TEST(FontsTest, EnvironmentLocaleIsTheFirstSetOfLcAllLcCtypeLang)
{
    for (const LocaleCase& row : LocaleCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(environmentLocale(row.lcAll, row.lcCtype, row.lang), row.expected);
    }
}

TEST(FontsTest, RecognisesJapaneseLocaleNames)
{
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.eucJP", "ja_JP", "ja", "ja@cjknarrow",
                             "Japanese_Japan.932", "japanese"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isJapaneseLocale(name));
    }
    // "jam" begins with "ja" but is another language, so comparing the first two letters is not
    // enough.
    for (const char* name : {"", "C", "C.UTF-8", "POSIX", "en_US.UTF-8", "jv_ID", "jam",
                             "English_United States.1252"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isJapaneseLocale(name));
    }
}

struct SizeCase {
    int points;
    int pixels;
};

// A point is 1/72 inch, so pixels are points * 96 / 72: 8 gives 10.67 and rounds up to 11, 10
// gives 13.33 and rounds down to 13.
const SizeCase SizeCases[] = {
    {9, 12}, {8, 11}, {10, 13}, {12, 16}, {7, 9},
};

TEST(FontsTest, PointsBecomeRoundedPixelsAt96Dpi)
{
    for (const SizeCase& row : SizeCases) {
        SCOPED_TRACE(testing::Message() << row.points << " pt");
        EXPECT_EQ(pointsToPixels(row.points), row.pixels);
    }
}

// At 96 dpi here; fonts_tests finds the same 11 px at a logical 192 dpi.
TEST(FontsTest, DefaultSizeFollowsTheEnvironmentLocale)
{
    // LC_ALL outranks LC_CTYPE and LANG, so whatever the machine sets in those cannot change the
    // result.
    const test::ScopedEnvironment locale("LC_ALL");
    const struct {
        const char* lcAll;
        int pixels;
    } rows[] = {{"ja_JP.UTF-8", 12}, {"C.UTF-8", 11}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lcAll);
        // Both rows run in one process, so a size remembered from the first call would fail the
        // second row.
        locale.set(row.lcAll);
        EXPECT_EQ(defaultFontPixelSize(), row.pixels);
    }
}

} // namespace
} // namespace korvel
