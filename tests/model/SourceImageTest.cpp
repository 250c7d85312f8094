#include "model/Exception.h"
#include "model/SourceImage.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvel;

namespace {

// Every cell gets a value from its place, so a cell that moved or survived a
// shrink shows up.
TImageAttr patternAt(std::int32_t x, std::int32_t y)
{
    return static_cast<TImageAttr>(1 + (x * 7 + y * 3) % 6);
}

TImageData patterned(std::int32_t width, std::int32_t height)
{
    TImageData data;
    ResizeImageData(data, width, height);
    for (std::int32_t x = 0; x < width; ++x)
        for (std::int32_t y = 0; y < height; ++y)
            data[x][y] = patternAt(x, y);
    return data;
}

void resizeThrough(TImageData& data, std::initializer_list<std::pair<std::int32_t, std::int32_t>> sizes)
{
    for (auto [w, h] : sizes)
        ResizeImageData(data, w, h);
}

} // namespace

TEST(SourceImage, ResizeKeepsCellsInsideBothSizesAnchoredTopLeft)
{
    struct Row {
        const char* name;
        std::int32_t width, height;
        std::initializer_list<std::pair<std::int32_t, std::int32_t>> through;
        // Cells at x < keptWidth and y < keptHeight keep their value; all others are empty.
        std::int32_t keptWidth, keptHeight;
    };
    const Row rows[] = {
        {"grow", 60, 10, {{60, 10}}, 50, 8},
        {"same-size", 50, 8, {{50, 8}}, 50, 8},
        {"narrow-and-back", 50, 8, {{5, 8}, {50, 8}}, 5, 8},
        {"low-and-back", 50, 8, {{50, 3}, {50, 8}}, 50, 3},
        {"no-columns-and-back", 50, 8, {{0, 8}, {50, 8}}, 0, 0},
        {"no-rows-and-back", 50, 8, {{8, 0}, {50, 8}}, 0, 0},
        {"beyond-the-fields", 100, 8, {{150, 8}, {100, 8}}, 50, 8},
        {"largest", 100, 100, {{100, 100}}, 50, 8},
        {"cap", 1000, 1000, {{1000, 1000}}, 50, 8},
        {"single", 1, 1, {{1, 1}}, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TImageData data = patterned(50, 8);
        resizeThrough(data, row.through);
        ASSERT_EQ(data.size(), static_cast<std::size_t>(row.width));
        for (std::int32_t x = 0; x < row.width; ++x) {
            ASSERT_EQ(data[x].size(), static_cast<std::size_t>(row.height)) << "column " << x;
            for (std::int32_t y = 0; y < row.height; ++y) {
                const bool kept = x < row.keptWidth && y < row.keptHeight;
                ASSERT_EQ(data[x][y], kept ? patternAt(x, y) : iaNone) << "cell " << x << ", " << y;
            }
        }
    }
}

TEST(SourceImage, ZeroSizesLeaveNoColumnsOrEmptyColumns)
{
    TImageData data = patterned(50, 8);
    ResizeImageData(data, 0, 8);
    EXPECT_TRUE(data.empty());

    data = patterned(50, 8);
    ResizeImageData(data, 8, 0);
    ASSERT_EQ(data.size(), 8u);
    for (const auto& column : data)
        EXPECT_TRUE(column.empty());
}

TEST(SourceImage, StorableSizes)
{
    struct Row {
        const char* name;
        std::int32_t width, height;
        bool storable;
    };
    const Row rows[] = {
        {"zero", 0, 0, true},           {"start", 50, 8, true},
        {"cap", 1000, 1000, true},      {"wide", 1001, 1, false},
        {"high", 1, 1001, false},       {"negative-width", -1, 8, false},
        {"negative-height", 8, -1, false}, {"int-min", INT32_MIN, INT32_MIN, false},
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
        for (bool setting : {false, true}) {
            try {
                if (setting)
                    SetAttr(data, row.width, row.height, row.x, row.y, ia9);
                else
                    GetAttr(data, row.width, row.height, row.x, row.y);
                ADD_FAILURE() << "no range error, setting " << setting;
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), row.message);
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
