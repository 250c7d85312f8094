/*
 * Checks the text MakeText builds from a picture and the line ClipboardText adds to it. MakeText
 * draws from the shared RandomState and leaves it moved on, so a text depends on what was drawn
 * before it. The tests therefore check the state after a text as well as its digits.
 */
#include "model/DigitText.h"
#include "tests/support/Digits.h"
#include "tests/support/GeneratorAtStart.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvel;

namespace {

// Fills the whole store as ResizeImageData left it, without looking at the size asked for.
TImageData imageOf(std::int32_t width, std::int32_t height, TImageAttr fill)
{
    TImageData data;
    ResizeImageData(data, width, height);
    for (auto& column : data)
        for (auto& cell : column)
            cell = fill;
    return data;
}

// MakeText appends, so each text needs a fresh string.
std::string textOf(const TImageData& data, std::int32_t width, std::int32_t height)
{
    std::string s;
    MakeText(data, width, height, s);
    return s;
}

std::string lineOf(const std::string& text, int index)
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = text.find("\r\n", start) + 2;
    return text.substr(start, text.find("\r\n", start) - start);
}

using DigitText = test::GeneratorAtStart;

} // namespace

TEST_F(DigitText, StartImage)
{
    const std::string text = textOf(imageOf(50, 8, iaNone), 50, 8);
    ASSERT_EQ(text.size(), 416u);
    EXPECT_EQ(lineOf(text, 0), test::FirstStartLines[0]);
    EXPECT_EQ(lineOf(text, 1), test::FirstStartLines[1]);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(text.substr(static_cast<std::size_t>(y) * 52 + 50, 2), "\r\n") << "line " << y;
    // An empty cell takes two draws, so 400 cells move the state on 800 times.
    EXPECT_EQ(RandomState, 3849017568u);
}

TEST_F(DigitText, RandomImageTakesHoleDigitsAtTheSameIndexes)
{
    const std::string text = textOf(imageOf(50, 8, iaRandom), 50, 8);
    // The draws are those of the empty picture, but each picks from 0, 4, 6, 8, 9 instead of 1, 2,
    // 3, 5, 7: positions 0, 1 and 3 give 048 here and 125 there.
    EXPECT_EQ(lineOf(text, 0), "04806694449444404990000884684489680980894894900608");
    EXPECT_EQ(RandomState, 3849017568u);
}

TEST_F(DigitText, OneCellImageAcrossThreeTexts)
{
    // The second draw of each pair picks the digit. Draws 2, 4 and 6 from the start state are 0, 1
    // and 3, which pick 1, 2 and 5.
    const TImageData data = imageOf(1, 1, iaNone);
    EXPECT_EQ(textOf(data, 1, 1), "1\r\n");
    EXPECT_EQ(textOf(data, 1, 1), "2\r\n");
    EXPECT_EQ(textOf(data, 1, 1), "5\r\n");
}

TEST_F(DigitText, MixedImageDrawsOncePerFixedCellAndTwicePerRandomCell)
{
    TImageData data = imageOf(3, 2, iaNone);
    data[0][0] = ia0;
    data[1][0] = ia6;
    data[2][0] = ia9;
    data[0][1] = ia4;
    data[1][1] = ia8;
    data[2][1] = iaRandom;
    EXPECT_EQ(textOf(data, 3, 2), "069\r\n484\r\n");
    // Five fixed cells draw once and the random one twice. The seventh draw is 1, which picks the
    // closing 4.
    EXPECT_EQ(RandomState, 1368768587u) << "the state after seven draws";
}

TEST_F(DigitText, FixedDigitsGiveTheSameTextAndStillDraw)
{
    TImageData data = imageOf(2, 1, iaNone);
    data[0][0] = ia8;
    data[1][0] = ia0;
    EXPECT_EQ(textOf(data, 2, 1), "80\r\n");
    EXPECT_EQ(RandomState, 134775814u);
    EXPECT_EQ(textOf(data, 2, 1), "80\r\n");
}

TEST_F(DigitText, AppendsWithoutClearing)
{
    std::string s = "kept";
    MakeText(imageOf(2, 1, ia8), 2, 1, s);
    EXPECT_EQ(s, "kept88\r\n");
}

TEST_F(DigitText, LengthIsHeightTimesWidthPlusTwo)
{
    struct Row {
        const char* name;
        std::int32_t width, height;
    };
    // A picture without columns still gives its line breaks, 16 characters for 8 rows; one without
    // rows gives an empty text.
    for (const Row& row : {Row{"largest", 100, 100}, Row{"no-columns", 0, 8}, Row{"no-rows", 8, 0},
                           Row{"one", 1, 1}, Row{"cap", 1000, 3}}) {
        EXPECT_EQ(textOf(imageOf(row.width, row.height, iaRandom), row.width, row.height).size(),
                  static_cast<std::size_t>(row.height) * static_cast<std::size_t>(row.width + 2))
            << row.name;
    }
}

TEST_F(DigitText, ClipboardTextEndsWithTheInstructionLine)
{
    EXPECT_EQ(ClipboardText("1\r\n"), std::string("1\r\n\r\n") + std::string(InstructionLine));
}

// Hidden cells draw nothing: the text and the generator state after it are
// those of a fresh picture holding only the cells shown.
TEST_F(DigitText, ShrunkPictureReadsLikeAFreshOneOfItsShownCells)
{
    const auto patterned = [](std::int32_t width, std::int32_t height) {
        constexpr TImageAttr Pattern[] = {iaNone, ia8, iaRandom, ia0};
        TImageData data;
        ResizeImageData(data, width, height);
        // The value depends on the position alone, so the 7 by 3 corner of the large picture
        // equals the small one.
        for (std::int32_t x = 0; x < width; ++x)
            for (std::int32_t y = 0; y < height; ++y)
                data[x][y] = Pattern[(x * 3 + y) % 4];
        return data;
    };
    TImageData shrunk = patterned(50, 8);
    ResizeImageData(shrunk, 7, 3);
    const TImageData fresh = patterned(7, 3);

    const std::string shrunkText = textOf(shrunk, 7, 3);
    // Must be saved before the reset below, which lets the second text start from the same state
    // as the first.
    const std::uint32_t shrunkState = RandomState;
    RandomState = 0;
    EXPECT_EQ(shrunkText, textOf(fresh, 7, 3));
    EXPECT_EQ(shrunkState, RandomState);
}
