#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace korvel {
namespace {

const QString DefaultStandIn = QStringLiteral("VL PGothic");

// The preview's sizes: 8 and 9 points at 96 and at 120 dots per inch.
TEST(FontsTest, DefaultStandInFillsCleanlyAtThePreviewSizes)
{
    // Indexed by digit: 0, 4, 6 and 9 enclose one white area each, 8 encloses two and the others
    // none.
    const std::array<int, 10> holes = {1, 0, 0, 0, 1, 0, 1, 0, 2, 1};
    for (const int pixelSize : {11, 12, 15, 16}) {
        SCOPED_TRACE(testing::Message() << pixelSize << " px");
        EXPECT_EQ(digitHoleCounts(DefaultStandIn, pixelSize), holes);
        EXPECT_TRUE(digitsFillCleanly(DefaultStandIn, pixelSize));
    }
}

const QString SlashedZeroFace = QStringLiteral("VL Gothic");

struct FailingCase {
    const char* name;
    QString face;
    int pixelSize;
    std::array<int, 10> holes;
};

// The last row has the same counts as a face that passes, so digitsFillCleanly must look at more
// than the number of holes. The table copies the two face names while it is initialised, so they
// have to be defined above it.
const FailingCase FailingCases[] = {
    {"slashed zero", SlashedZeroFace, 12, {2, 0, 0, 0, 1, 0, 1, 0, 2, 1}},
    {"9 split in two at 10 px", DefaultStandIn, 10, {1, 0, 0, 0, 1, 0, 1, 0, 2, 2}},
    {"0 and 8 shut in a gap between them at 8 px", DefaultStandIn, 8, {1, 0, 0, 0, 1, 0, 1, 0, 2, 1}},
};

TEST(FontsTest, CheckFailsFacesWhoseDigitsKeepOtherWhite)
{
    for (const FailingCase& row : FailingCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(digitHoleCounts(row.face, row.pixelSize), row.holes);
        EXPECT_FALSE(digitsFillCleanly(row.face, row.pixelSize));
    }
}

TEST(FontsTest, ChoosesTheFirstFaceThatFillsCleanlyElseTheFirst)
{
    EXPECT_EQ(chooseGothicFace({SlashedZeroFace, DefaultStandIn}, 12), DefaultStandIn);
    EXPECT_EQ(chooseGothicFace({DefaultStandIn, SlashedZeroFace}, 12), DefaultStandIn);
    // With no clean face in the list the first is taken all the same; only an empty list gives an
    // empty name.
    EXPECT_EQ(chooseGothicFace({SlashedZeroFace}, 12), SlashedZeroFace);
    EXPECT_EQ(chooseGothicFace({}, 12), QString());
}

TEST(FontsTest, WindowsFaceResolvesToTheChosenStandIn)
{
    ASSERT_FALSE(QFontDatabase::hasFamily(JapaneseGothicFace));
    EXPECT_EQ(QFontInfo(QFont(JapaneseGothicFace)).family(), DefaultStandIn);
    EXPECT_EQ(QFontInfo(canvasFont({JapaneseGothicFace, 0xFF000000, defaultFontPixelSize()})).family(), DefaultStandIn);
}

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
    for (const char* name :
         {"ja_JP.UTF-8", "ja_JP.eucJP", "ja_JP", "ja", "ja@cjknarrow", "Japanese_Japan.932", "japanese"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isJapaneseLocale(name));
    }
    // "jv_ID" and "jam" show that neither a leading j nor a leading "ja" is enough.
    for (const char* name :
         {"", "C", "C.UTF-8", "POSIX", "en_US.UTF-8", "jv_ID", "jam", "English_United States.1252"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isJapaneseLocale(name));
    }
}

struct SizeCase {
    int points;
    double dotsPerInch;
    int pixels;
};

// A point is 1/72 inch: 8 points at 96 dpi are 10.67 pixels, rounded to 11, and at 120 dpi 13.33,
// rounded to 13.
const SizeCase SizeCases[] = {
    {9, 96, 12}, {8, 96, 11}, {9, 120, 15}, {8, 120, 13}, {9, 144, 18}, {8, 72, 8},
};

TEST(FontsTest, PointsBecomeRoundedPixels)
{
    for (const SizeCase& row : SizeCases) {
        SCOPED_TRACE(testing::Message() << row.points << " pt at " << row.dotsPerInch << " dpi");
        EXPECT_EQ(pointsToPixels(row.points, row.dotsPerInch), row.pixels);
    }
}

// On the test platform's 96 dpi screen.
TEST(FontsTest, DefaultSizeFollowsTheEnvironmentLocale)
{
    const QByteArray saved = qgetenv("LC_ALL");
    const struct {
        const char* lcAll;
        int pixels;
    } rows[] = {{"ja_JP.UTF-8", 12}, {"C.UTF-8", 11}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lcAll);
        // LC_ALL comes before LC_CTYPE and LANG, so setting it alone decides the locale, whatever
        // the other two hold.
        qputenv("LC_ALL", row.lcAll);
        EXPECT_EQ(defaultFontPixelSize(), row.pixels);
    }
    qputenv("LC_ALL", saved);
}

} // namespace
} // namespace korvel
