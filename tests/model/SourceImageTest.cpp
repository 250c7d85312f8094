/*
 * Tests a store of image cells, held as columns and indexed data[x][y], whose shown width and
 * height are passed separately. A resize extends the store where needed but does not cut it, so
 * cells outside a smaller size are hidden and return with a larger one. Reading and writing go by
 * the shown size and throw outside it, while clearing and measuring the painted part take the
 * whole store.
 */
#include "model/SourceImage.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korvel;

namespace {

// Every cell gets a value from its place, so a cell that moved or survived a
// shrink shows up.
TImageAttr patternAt(std::int32_t x, std::int32_t y)
{
    // The values run from 1 to 6. A step in x changes the value by 1 and a step in y by 3, both
    // modulo 6, so a shift by one column or one row gives a mismatch.
    return static_cast<TImageAttr>(1 + (x * 7 + y * 3) % 6);
}

TImageData patterned(std::int32_t width, std::int32_t height)
{
    TImageData data;
    // The columns must exist before the loop below, which indexes them unchecked.
    ResizeImageData(data, width, height);
    for (std::int32_t x = 0; x < width; ++x)
        for (std::int32_t y = 0; y < height; ++y)
            data[x][y] = patternAt(x, y);
    return data;
}

void resizeThrough(TImageData& data,
                   std::initializer_list<std::pair<std::int32_t, std::int32_t>> sizes)
{
    // The sizes are applied in order to one store, so each resize starts from what the previous
    // one left behind.
    for (auto [w, h] : sizes)
        ResizeImageData(data, w, h);
}

} // namespace

TEST(SourceImage, ResizeHidesCellsOutsideASmallerSizeAndShowsThemAgain)
{
    struct Row {
        const char* name;
        std::initializer_list<std::pair<std::int32_t, std::int32_t>> through;
        // The last size is the one shown; the store keeps at least this much.
        std::int32_t storedWidth, storedHeight;
    };
    // Every row starts from 50 x 8 patterned cells: every cell shown inside
    // those 50 x 8 must still hold its pattern, every other one be empty.
    const Row rows[] = {
        {"grow", {{60, 10}}, 60, 10},
        {"same-size", {{50, 8}}, 50, 8},
        {"narrow", {{5, 8}}, 50, 8},
        {"narrow-and-back", {{5, 8}, {50, 8}}, 50, 8},
        {"low-and-back", {{50, 3}, {50, 8}}, 50, 8},
        {"sixty-typed-over-fifty", {{6, 8}, {60, 8}}, 60, 8},
        {"narrow-low-then-wide-high", {{5, 3}, {70, 12}}, 70, 12},
        {"no-columns-and-back", {{0, 8}, {50, 8}}, 50, 8},
        {"no-rows-and-back", {{8, 0}, {50, 8}}, 50, 8},
        {"nothing-and-back", {{0, 0}, {50, 8}}, 50, 8},
        {"beyond-the-fields-and-back", {{150, 8}, {100, 8}}, 150, 8},
        {"cap", {{1000, 1000}}, 1000, 1000},
        {"single", {{1, 1}}, 50, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TImageData data = patterned(50, 8);
        resizeThrough(data, row.through);
        // An initializer_list has no back(), so the last size is read through end(). The list must
        // therefore not be empty.
        const auto [width, height] = *(row.through.end() - 1);
        // An assertion that stops the test, since the loops after it index as many columns as it
        // has confirmed.
        ASSERT_EQ(data.size(), static_cast<std::size_t>(row.storedWidth));
        for (std::int32_t x = 0; x < row.storedWidth; ++x)
            ASSERT_EQ(data[x].size(), static_cast<std::size_t>(row.storedHeight)) << "column " << x;
        for (std::int32_t x = 0; x < width; ++x) {
            for (std::int32_t y = 0; y < height; ++y) {
                // After {6, 8} and {60, 8}, columns 6 to 49 must show their old pattern again,
                // while 50 to 59 are new and read as iaNone.
                const bool painted = x < 50 && y < 8;
                ASSERT_EQ(GetAttr(data, width, height, x, y), painted ? patternAt(x, y) : iaNone)
                    << "cell " << x << ", " << y;
            }
        }
    }
}

TEST(SourceImage, HiddenCellsAreOutsideTheGrid)
{
    TImageData data = patterned(50, 8);
    ResizeImageData(data, 5, 3);
    // With 5 x 3 shown, column 5 and row 3 are the first ones outside. Both exist in the store, so
    // a check against the store's own size would let them pass.
    EXPECT_THROW(GetAttr(data, 5, 3, 5, 0), Exception);
    EXPECT_THROW(SetAttr(data, 5, 3, 0, 3, ia8), Exception);
    // Indexing directly goes round the range check. It shows that the hidden cells still hold
    // their values, and that the refused write left its target alone.
    EXPECT_EQ(data[5][0], patternAt(5, 0));
    EXPECT_EQ(data[0][3], patternAt(0, 3));
}

TEST(SourceImage, ClearEmptiesHiddenCellsToo)
{
    TImageData data = patterned(50, 8);
    ResizeImageData(data, 5, 3);
    // ClearImage is given no size, so it cannot stop at the 5 x 3 shown. If it did, growing back
    // to 50 x 8 would bring the old cells up again.
    ClearImage(data);
    ResizeImageData(data, 50, 8);
    EXPECT_EQ(data, TImageData(50, TImageColumn(8, iaNone)));
}

TEST(SourceImage, StorableSizes)
{
    struct Row {
        const char* name;
        std::int32_t width, height;
        bool storable;
    };
    // Each side is judged alone and may run from 0 to 1000, both included. The number of cells
    // does not matter: 1001 x 1 is refused although it is far smaller than 1000 x 1000.
    const Row rows[] = {
        {"zero", 0, 0, true},
        {"start", 50, 8, true},
        {"cap", 1000, 1000, true},
        {"wide", 1001, 1, false},
        {"high", 1, 1001, false},
        {"negative-width", -1, 8, false},
        {"negative-height", 8, -1, false},
        {"int-min", INT32_MIN, INT32_MIN, false},
        {"int-max", INT32_MAX, 1, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsStorableImageSize(row.width, row.height), row.storable) << row.name;
}

TEST(SourceImage, RangeErrorAtEveryEdge)
{
    struct Row {
        const char* name;
        std::int32_t width, height, x, y;
        const char* message; // nullptr: inside the grid
    };
    // Valid places run from 0 to the side less one, so a side of 0 leaves no valid place at all,
    // not even 0, 0.
    const Row rows[] = {
        {"left", 50, 8, -1, 0, "Range error [X=-1, Y=0]"},
        {"right", 50, 8, 50, 0, "Range error [X=50, Y=0]"},
        {"top", 50, 8, 0, -1, "Range error [X=0, Y=-1]"},
        {"bottom", 50, 8, 0, 8, "Range error [X=0, Y=8]"},
        {"extremes", 50, 8, INT32_MIN, INT32_MAX, "Range error [X=-2147483648, Y=2147483647]"},
        {"no-columns", 0, 8, 0, 0, "Range error [X=0, Y=0]"},
        {"no-rows", 8, 0, 0, 0, "Range error [X=0, Y=0]"},
        {"top-left", 50, 8, 0, 0, nullptr},
        {"bottom-right", 50, 8, 49, 7, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TImageData data;
        ResizeImageData(data, row.width, row.height);
        const TImageData before = data;
        if (!row.message) {
            SetAttr(data, row.width, row.height, row.x, row.y, ia9);
            EXPECT_EQ(GetAttr(data, row.width, row.height, row.x, row.y), ia9);
            continue;
        }
        // Reading and writing must both refuse the place with the same message. The comparison
        // after the loop then shows that neither changed a cell.
        for (bool setting : {false, true}) {
            try {
                if (setting)
                    SetAttr(data, row.width, row.height, row.x, row.y, ia9);
                else
                    GetAttr(data, row.width, row.height, row.x, row.y);
                ADD_FAILURE() << "no range error, setting " << setting;
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), row.message);
                // The handler catches the wider std::exception, so that an error of another
                // standard type is reported with its text; this line then demands the project's
                // own type.
                EXPECT_NE(dynamic_cast<const Exception*>(&e), nullptr);
            }
        }
        EXPECT_EQ(data, before);
    }
}

TEST(SourceImage, ClearEmptiesEveryCellAndKeepsTheSize)
{
    TImageData data = patterned(7, 3);
    ClearImage(data);
    EXPECT_EQ(data, TImageData(7, TImageColumn(3, iaNone)));
}

TEST(SourceImage, SetAttrsStoresEveryCellOrNone)
{
    struct Row {
        const char* name;
        std::vector<CellPoint> cells;
        const char* message; // nullptr: all inside
    };
    const Row rows[] = {
        {"none", {}, nullptr},
        {"corners", {{0, 0}, {4, 0}, {0, 2}, {4, 2}}, nullptr},
        {"one-outside-last", {{0, 0}, {1, 1}, {5, 0}}, "Range error [X=5, Y=0]"},
        {"one-outside-first", {{0, -1}, {1, 1}}, "Range error [X=0, Y=-1]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TImageData data;
        ResizeImageData(data, 5, 3);
        // Stays as it is when an error is expected. In the row ending with {5, 0}, the valid {0,
        // 0} and {1, 1} come first and must still not be stored, so the whole list has to be
        // checked before anything is written.
        TImageData expected = data;
        if (row.message) {
            try {
                SetAttrs(data, 5, 3, row.cells, ia6);
                ADD_FAILURE() << "no range error";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), row.message);
            }
        } else {
            SetAttrs(data, 5, 3, row.cells, ia6);
            for (CellPoint c : row.cells)
                expected[c.x][c.y] = ia6;
        }
        EXPECT_EQ(data, expected);
    }
}

TEST(SourceImage, PaintedExtentEndsAfterTheLastCellThatIsNotEmpty)
{
    struct Row {
        const char* name;
        std::vector<CellPoint> painted;
        CellExtent extent;
    };
    // An extent is the last painted index plus one, taken for each side by itself. With {1, 9} and
    // {5, 2} painted, column 5 gives 6 columns and row 9 gives 10 rows, though no single cell lies
    // at both.
    const Row rows[] = {
        {"nothing painted", {}, {0, 0}},
        {"the first cell", {{0, 0}}, {1, 1}},
        {"the last cell", {{29, 20}}, {30, 21}},
        {"a row that ends a word of eight", {{3, 15}}, {4, 16}},
        {"a row that starts one", {{3, 16}}, {4, 17}},
        {"the longest column decides the rows", {{1, 9}, {5, 2}}, {6, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TImageData data;
        ResizeImageData(data, 30, 21);
        SetAttrs(data, 30, 21, row.painted, ia4);
        const CellExtent extent = PaintedExtent(data);
        EXPECT_EQ(extent.columns, row.extent.columns);
        EXPECT_EQ(extent.rows, row.extent.rows);
    }
}
