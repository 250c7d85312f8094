/*
 * Feeds pasted text to ReadDigitBlock and checks the outcome, the cells and, for a block too
 * large, the size reported. A table covers line ends, spaces, full-width digits, surrounding text
 * and the limits of the grid, and a test of its own covers the height limit. The last test goes
 * the whole way round, from cells through MakeText and ClipboardText back to cells. rowsOf turns a
 * block into strings, so that a mismatch prints as a readable picture.
 */
#include "model/DigitBlock.h"
#include "model/DigitText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korvel;

namespace {

// The block's cells as rows of the digits they stand for ('.' empty).
std::vector<std::string> rowsOf(const DigitBlock& block)
{
    std::vector<std::string> rows;
    // Only a found block is walked. One that is too large still reports a width and height, but
    // those measure the text and are no bounds for cells.
    for (std::int32_t y = 0; y < block.height && block.outcome == DigitBlock::Found; ++y) {
        rows.emplace_back();
        for (std::int32_t x = 0; x < block.width; ++x) {
            // The cell's value is the index, so these characters must stay in the order of the
            // attribute values, with the empty cell at 0.
            static const char Shown[] = ".04689R";
            rows.back() += Shown[block.cells[x][y]];
        }
    }
    return rows;
}

const std::string Instruction(InstructionLine);

// count copies of a line, each ended by LF.
std::string linesOf(int count, const std::string& line)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

} // namespace

TEST(DigitBlock, ReadsTheBlockACopyHolds)
{
    // width and height are compared only for TooLarge, so the other rows leave them at 0.
    struct Row {
        const char* name;
        std::string text;
        DigitBlock::Outcome outcome;
        std::vector<std::string> cells;
        std::int32_t width = 0, height = 0;
    };
    // The digits 1, 2, 3, 5 and 7 come back as empty cells, so "1045" reads as ".04.". Short lines
    // are filled with empty cells to the widest. A reported width stops at 101, one past the
    // limit, even for a million digits, while lines are counted to the end, as in 101 + 1 + 10 =
    // 112.
    const Row rows[] = {
        {"a copied text",
         "1045\r\n2893\r\n\r\n" + Instruction,
         DigitBlock::Found,
         {".04.", ".89."}},
        {"a title before it", "my picture\n\n01\n47\n", DigitBlock::Found, {"0.", "4."}},
        {"full-width digits",
         "\xEF\xBC\x90\xEF\xBC\x91\n\xEF\xBC\x99\xEF\xBC\x96\n",
         DigitBlock::Found,
         {"0.", "96"}},
        {"ragged lines", "0\n000\n00\n", DigitBlock::Found, {"0..", "000", "00."}},
        {"CR only", "06\r82\r", DigitBlock::Found, {"06", "8."}},
        {"LF only", "06\n82", DigitBlock::Found, {"06", "8."}},
        {"spaces of each kind around",
         " \t06\xC2\xA0\n\xE3\x80\x80"
         "82 \xE3\x80\x80\n",
         DigitBlock::Found,
         {"06", "8."}},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "06\n82\n",
         DigitBlock::Found,
         {"06", "8."}},
        {"a single line before the instruction line",
         "0460\r\n\r\n" + Instruction,
         DigitBlock::Found,
         {"0460"}},
        {"a single line alone", "0460\n", DigitBlock::None, {}},
        {"a plain number", "12", DigitBlock::None, {}},
        {"a number, then a block", "2024\n\n06\n82\n", DigitBlock::Found, {"06", "8."}},
        {"a single line, an empty one and other text", "0460\n\nhello\n", DigitBlock::None, {}},
        {"text without digits", "a shopping list\nmilk\n", DigitBlock::None, {}},
        {"digits among letters", "06a\n82b\n", DigitBlock::None, {}},
        {"nothing", "", DigitBlock::None, {}},
        {"101 columns", std::string(101, '1') + "\n1\n", DigitBlock::TooLarge, {}, 101, 2},
        {"a line of a million digits",
         std::string(1000000, '8') + "\n8\n",
         DigitBlock::TooLarge,
         {},
         101,
         2},
        {"a wider line after the 101st",
         linesOf(101, "0") + "000000000\n" + linesOf(10, "0"),
         DigitBlock::TooLarge,
         {},
         9,
         112},
        {"a line too wide after the 101st",
         linesOf(150, "4") + std::string(5000, '4') + "\n",
         DigitBlock::TooLarge,
         {},
         101,
         151},
        {"full-width digits after the 101st line, counted as digits",
         linesOf(101, "0") + linesOf(1, "\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x99"),
         DigitBlock::TooLarge,
         {},
         3,
         102},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DigitBlock block = ReadDigitBlock(row.text);
        // A wrong outcome ends the whole test here, so later rows do not run; the trace names the
        // row that failed.
        ASSERT_EQ(block.outcome, row.outcome);
        EXPECT_EQ(rowsOf(block), row.cells);
        if (row.outcome == DigitBlock::TooLarge) {
            EXPECT_EQ(block.width, row.width);
            EXPECT_EQ(block.height, row.height);
        }
    }
}

TEST(DigitBlock, ABlockOf101LinesIsTooTall)
{
    std::string text;
    for (int i = 0; i < 101; ++i)
        text += "00\r\n";
    const DigitBlock block = ReadDigitBlock(text);
    EXPECT_EQ(block.outcome, DigitBlock::TooLarge);
    EXPECT_EQ(block.width, 2);
    EXPECT_EQ(block.height, 101);
}

// Copy, then read back: every cell without R comes back as it was.
TEST(DigitBlock, ACopiedPictureComesBack)
{
    TImageData data(7, TImageColumn(3, iaNone));
    // x * 3 + y runs from 0 to 20, so each of the six values appears at least three times. Cells
    // (0, 0) and (6, 0) are empty, which checks that empty cells at the edge do not shrink the
    // block.
    const TImageAttr attrs[] = {iaNone, ia0, ia4, ia6, ia8, ia9};
    for (std::int32_t x = 0; x < 7; ++x)
        for (std::int32_t y = 0; y < 3; ++y)
            data[x][y] = attrs[(x * 3 + y) % 6];
    std::string digits;
    MakeText(data, 7, 3, digits);
    const DigitBlock block = ReadDigitBlock(ClipboardText(digits));
    ASSERT_EQ(block.outcome, DigitBlock::Found);
    EXPECT_EQ(block.width, 7);
    EXPECT_EQ(block.height, 3);
    EXPECT_EQ(block.cells, data);
}
