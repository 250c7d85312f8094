#include "app/PreviewFace.h"
#include "raster/Fonts.h"
#include "tests/support/Digits.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <array>

namespace korvel {
namespace {

const QString DefaultStandIn = QStringLiteral("VL PGothic");
const QString SlashedZeroFace = QStringLiteral("VL Gothic");

// The preview's sizes, 8 and 9 points at 96 dots per inch, and larger ones up
// to 16 px, the range the bundled face is held to.
TEST(PreviewFaceTest, StandInAndBundledFaceFillCleanlyAtThePreviewSizes)
{
    registerBundledFace();
    for (int pixelSize = 11; pixelSize <= 16; ++pixelSize) {
        SCOPED_TRACE(testing::Message() << pixelSize << " px");
        EXPECT_EQ(digitHoleCounts(DefaultStandIn, pixelSize), test::DigitHoles);
        EXPECT_TRUE(digitsFillCleanly(DefaultStandIn, pixelSize));
        EXPECT_TRUE(digitsFillCleanly(BundledGothicFace, pixelSize));
    }
}

struct FailingCase {
    const char* name;
    QString face;
    int pixelSize;
    std::array<int, 10> holes;
};

// The holes a clean face keeps, but for one digit's.
std::array<int, 10> holesBut(char digit, int holes)
{
    std::array<int, 10> counts = test::DigitHoles;
    counts[static_cast<std::size_t>(digit - '0')] = holes;
    return counts;
}

const FailingCase FailingCases[] = {
    {"slashed zero", SlashedZeroFace, 12, holesBut('0', 2)},
    {"9 split in two at 10 px", DefaultStandIn, 10, holesBut('9', 2)},
    {"0 and 8 shut in a gap between them at 8 px", DefaultStandIn, 8, test::DigitHoles},
};

TEST(PreviewFaceTest, CheckFailsFacesWhoseDigitsKeepOtherWhite)
{
    for (const FailingCase& row : FailingCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(digitHoleCounts(row.face, row.pixelSize), row.holes);
        EXPECT_FALSE(digitsFillCleanly(row.face, row.pixelSize));
    }
}

// A face whose zero is slashed stands first on no machine, but the check must
// still pass it over for the first face that works.
TEST(PreviewFaceTest, ChoosesTheFirstFaceWhoseDigitsFillCleanly)
{
    registerBundledFace();
    EXPECT_EQ(chooseGothicFace({SlashedZeroFace, DefaultStandIn}, 12, digitsFillCleanly),
              DefaultStandIn);
    EXPECT_EQ(chooseGothicFace({SlashedZeroFace, BundledGothicFace}, 12, digitsFillCleanly),
              BundledGothicFace);
}

} // namespace
} // namespace korvel
