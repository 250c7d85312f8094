/*
 * Checks LineCells, which takes the two ends of a line and a grid's width and height and gives the
 * line's cells inside that grid, in order from start to end. One table lists ends with the exact
 * cells expected. A sweep over many pairs of ends then compares each clipped line with the same
 * line drawn where nothing is clipped.
 */
#include "model/CellLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace korvel {
// Lives in korvel so that GoogleTest finds it by argument-dependent lookup and prints readable
// points when a check fails.
void PrintTo(CellPoint c, std::ostream* os)
{
    *os << "(" << c.x << ", " << c.y << ")";
}
} // namespace korvel

using namespace korvel;

namespace {

// Works on its own copy and adds the same amount to both coordinates, so a shift by -20 undoes a
// shift by 20.
std::vector<CellPoint> shifted(std::vector<CellPoint> cells, std::int32_t by)
{
    for (CellPoint& c : cells) {
        c.x += by;
        c.y += by;
    }
    return cells;
}

} // namespace

// The start cell is left out unless both ends are the same cell. A tie goes away from the start:
// from (0, 0) to (4, 1) the line is at height 0.5 when x is 2, and the cell is (2, 1).
TEST(CellLine, CellsFromOneEndToTheOther)
{
    struct Row {
        const char* name;
        CellPoint from, to;
        std::vector<CellPoint> cells;
    };
    // All in a grid of 5 x 3.
    const Row rows[] = {
        {"same-cell", {2, 1}, {2, 1}, {{2, 1}}},
        {"same-cell-outside", {5, 1}, {5, 1}, {}},
        {"right", {0, 0}, {3, 0}, {{1, 0}, {2, 0}, {3, 0}}},
        {"left", {3, 2}, {1, 2}, {{2, 2}, {1, 2}}},
        {"up", {2, 2}, {2, 0}, {{2, 1}, {2, 0}}},
        {"diagonal", {0, 0}, {2, 2}, {{1, 1}, {2, 2}}},
        {"shallow-halves-away-from-start", {0, 0}, {4, 1}, {{1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {"steep", {4, 0}, {3, 2}, {{3, 1}, {3, 2}}},
        {"leaves-the-grid", {3, 1}, {7, 1}, {{4, 1}}},
        {"enters-from-far-left", {-1000000, 1}, {2, 1}, {{0, 1}, {1, 1}, {2, 1}}},
        {"passes-beside", {-1, -1}, {6, -1}, {}},
        {"crosses-a-corner", {-1, 1}, {1, -1}, {{0, 0}}},
        {"int32-extremes",
         {INT32_MIN, INT32_MIN},
         {INT32_MAX, INT32_MAX},
         {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LineCells(row.from, row.to, 5, 3), row.cells) << row.name;
}

TEST(CellLine, NoGridNoCells)
{
    // A grid with no columns or no rows gives nothing, even for a line whose ends are one cell.
    EXPECT_TRUE(LineCells({0, 0}, {3, 0}, 0, 3).empty());
    EXPECT_TRUE(LineCells({0, 0}, {0, 0}, 5, 0).empty());
}

// Every pair of ends around a small grid: the line is 8-connected, has one cell
// per step of its longer side, ends at `to`, and clipped to the grid it is the
// unclipped line with the outside cells taken out.
TEST(CellLine, ConnectedAndClippedLikeTheWholeLine)
{
    // Offset moves ends of -3 to 8 into 17 to 28, well inside the Big grid, so nothing is clipped
    // there.
    constexpr std::int32_t Width = 6, Height = 4, Offset = 20, Big = 100;
    for (std::int32_t fx = -3; fx <= Width + 2; ++fx)
        for (std::int32_t fy = -3; fy <= Height + 2; ++fy)
            for (std::int32_t tx = -3; tx <= Width + 2; ++tx)
                for (std::int32_t ty = -3; ty <= Height + 2; ++ty) {
                    const CellPoint from{fx, fy}, to{tx, ty};
                    // Equal ends give one cell for zero steps, which would break the length check
                    // below.
                    if (from == to)
                        continue;
                    const std::vector<CellPoint> whole = shifted(
                        LineCells(shifted({from}, Offset)[0], shifted({to}, Offset)[0], Big, Big),
                        -Offset);
                    SCOPED_TRACE(testing::Message()
                                 << "(" << fx << ", " << fy << ") to (" << tx << ", " << ty << ")");
                    // Must hold before back() is called, which needs a cell to be there.
                    ASSERT_EQ(
                        whole.size(),
                        static_cast<std::size_t>(std::max(std::abs(tx - fx), std::abs(ty - fy))));
                    ASSERT_EQ(whole.back(), to);
                    // Starting from the left-out start cell makes the first cell given touch it
                    // too.
                    CellPoint previous = from;
                    std::vector<CellPoint> inside;
                    for (CellPoint c : whole) {
                        ASSERT_LE(std::abs(c.x - previous.x), 1);
                        ASSERT_LE(std::abs(c.y - previous.y), 1);
                        previous = c;
                        if (c.x >= 0 && c.x < Width && c.y >= 0 && c.y < Height)
                            inside.push_back(c);
                    }
                    ASSERT_EQ(LineCells(from, to, Width, Height), inside);
                }
}
