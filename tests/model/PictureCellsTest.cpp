/*
 * Draws small RGBA pictures in memory and checks each step that turns them into painted cells: the
 * size of the grid, the averaged luminance and alpha of each cell, the Otsu threshold, and the
 * list of cells that results. Expected pictures are written as rows of '#' and '.', and drawn
 * brings a result into the same form for comparison. Later tests cover input that must give
 * nothing: buffers of the wrong length and grids that do not fit the picture. The last one passes
 * in a row source that sets the cancel flag itself and counts the rows asked of it.
 */
#include "model/PictureCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace korvel;

namespace {

// The members stand in the order in which imageOf writes the bytes of a pixel.
struct Rgba {
    std::uint8_t r, g, b, a;
};

constexpr Rgba Black{0, 0, 0, 255};
constexpr Rgba White{255, 255, 255, 255};

// Asks pixel for each place, row after row from the top left, and packs the answers without
// padding. The buffer holds exactly width * height * 4 bytes, which the conversion insists on: a
// byte more or less gives no cells.
RgbaImage imageOf(std::int32_t width, std::int32_t height,
                  const std::function<Rgba(std::int32_t x, std::int32_t y)>& pixel)
{
    // The cast comes first, so that the product is computed in std::size_t and not in 32 bits.
    RgbaImage image{width, height,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    std::uint8_t* bytes = image.bytes.data();
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            *bytes++ = p.r;
            *bytes++ = p.g;
            *bytes++ = p.b;
            *bytes++ = p.a;
        }
    return image;
}

// '#' black, '.' white, 'o' a dark grey, ' ' fully transparent black.
RgbaImage drawing(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row, and none may be shorter
    // than the first.
    return imageOf(static_cast<std::int32_t>(rows[0].size()),
                   static_cast<std::int32_t>(rows.size()), [&](std::int32_t x, std::int32_t y) {
                       switch (rows[y][x]) {
                       case '#':
                           return Black;
                       case 'o':
                           // Its luminance is 0.299 * 60 + 0.587 * 50 + 0.114 * 40 = 51.85, so 52:
                           // dark, yet a level of its own beside black.
                           return Rgba{60, 50, 40, 255};
                       case ' ':
                           // Black under zero alpha shows whether hidden colour leaks into a cell:
                           // it has to count as white.
                           return Rgba{0, 0, 0, 0};
                       }
                       // Every other character lands here, '.' among them, so a mistyped one is
                       // drawn white without a failure.
                       return White;
                   });
}

// The cells as rows of '#' (painted) and '.' (empty).
std::vector<std::string> drawn(const PictureCells& cells)
{
    std::vector<std::string> rows(static_cast<std::size_t>(cells.size.height),
                                  std::string(static_cast<std::size_t>(cells.size.width), '.'));
    // A cell listed twice, or cells out of order, would look the same in the drawing;
    // PaintedCellsComeRowAfterRow checks the list itself.
    for (CellPoint c : cells.painted)
        rows[c.y][c.x] = '#';
    return rows;
}

// Builds the expected rows from a rule, for grids too large to write out, such as 100 x 100.
std::vector<std::string> rowsOf(std::int32_t width, std::int32_t height,
                                const std::function<bool(std::int32_t x, std::int32_t y)>& painted)
{
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < height; ++y) {
        rows.emplace_back();
        for (std::int32_t x = 0; x < width; ++x)
            rows.back() += painted(x, y) ? '#' : '.';
    }
    return rows;
}

} // namespace

TEST(PictureCells, GridSizeKeepsSmallPicturesAndFitsLargeOnesInto100)
{
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    struct Row {
        const char* name;
        std::int32_t width, height;
        CellGridSize cells;
    };
    // A picture of at most 100 pixels on both sides keeps one cell per pixel. Otherwise the longer
    // side becomes 100 and the other is scaled with it, rounded with halves up and kept at 1 or
    // more: 101 x 100 gives 100 * 100 / 101 = 99.01, so 99. The rows with Max would overflow if a
    // side were multiplied by 100 in 32 bits.
    const Row rows[] = {
        {"one pixel", 1, 1, {1, 1}},
        {"small, one cell per pixel", 37, 64, {37, 64}},
        {"exactly the grid", 100, 100, {100, 100}},
        {"wide", 300, 150, {100, 50}},
        {"tall", 150, 300, {50, 100}},
        {"one pixel wider than the grid", 101, 100, {100, 99}},
        {"short side only beyond the grid", 100, 101, {99, 100}},
        {"50.25 rounds down", 201, 101, {100, 50}},
        {"50.75 rounds up", 199, 101, {100, 51}},
        {"1.5 rounds up", 1000, 15, {100, 2}},
        {"2.5 rounds up", 25, 1000, {3, 100}},
        {"0.3 rounds to 0, then at least 1", 1000, 3, {100, 1}},
        {"one pixel high", 1000, 1, {100, 1}},
        {"one pixel wide, the other side within the grid", 1, 100, {1, 100}},
        {"one pixel wide", 1, 5000, {1, 100}},
        {"largest sides", Max, Max, {100, 100}},
        {"largest against half of it", Max, Max / 2, {100, 50}},
        {"largest against one", 1, Max, {1, 100}},
        {"no width", 0, 50, {0, 0}},
        {"no height", 50, 0, {0, 0}},
        {"negative", -300, 150, {0, 0}},
    };
    for (const Row& row : rows) {
        const CellGridSize size = PictureGridSize(row.width, row.height);
        EXPECT_EQ(size.width, row.cells.width) << row.name;
        EXPECT_EQ(size.height, row.cells.height) << row.name;
    }
}

// Each cell stands for a rectangle of a digit's shape, so that the revealed
// picture keeps the picture's proportions.
TEST(PictureCells, GridSizeInCellsOfADigitsShape)
{
    // VL PGothic at 12 px: ten digits of 8 over ten lines of 12.
    constexpr CellAspect Narrow{80, 120};
    // Only the ratio of the two numbers matters for the fit: a cell here is 0.9 times as wide as
    // it is high.
    constexpr CellAspect Wider{9, 10};
    struct Row {
        const char* name;
        std::int32_t width, height;
        CellAspect aspect;
        CellGridSize cells;
    };
    // The sides are measured in cells before they are fitted. For 200 x 600 at 9 by 10 that is
    // 22.2 by 60, so 100 cells down and 37.04 across, rounded to 37. At 30 by 10, 150 x 60
    // measures 5 by 6; 100 cells down would exceed its 60 pixels, so it gets 60 down and 60 * 5 /
    // 6 = 50 across.
    const Row rows[] = {
        {"square at 8 by 12", 400, 400, Narrow, {100, 67}},
        {"square at 9 by 10", 400, 400, Wider, {100, 90}},
        {"wide at 8 by 12", 600, 200, Narrow, {100, 22}},
        {"tall at 8 by 12", 200, 600, Narrow, {50, 100}},
        {"tall at 9 by 10", 200, 600, Wider, {37, 100}},
        {"101 x 101 fitted", 101, 101, Narrow, {100, 67}},
        {"100 x 100 stays one cell a pixel", 100, 100, Narrow, {100, 100}},
        {"a pixel high stays a cell", 1000, 1, Narrow, {100, 1}},
        {"digits wider than high: a cell a pixel down, across alike", 150, 60, {30, 10}, {50, 60}},
        {"no aspect", 400, 400, {0, 12}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PictureGridSize(row.width, row.height, row.aspect), row.cells);
    }
}

TEST(PictureCells, CellLevelIsTheAreaWeightedColourOverWhite)
{
    struct Row {
        const char* name;
        RgbaImage image;
        CellGridSize grid;
        std::vector<std::uint8_t> levels;
    };
    // Where cell edges cut pixels, each pixel counts by the area inside the cell. With three
    // pixels in two cells, a cell is 1.5 pixels wide, so the first is (255 + 0.5 * 0) / 1.5 = 170.
    // With three by three in two by two, a cell covers 2.25 pixels and a quarter of the white
    // centre: 255 * 0.25 / 2.25 = 28.33, so 28.
    const Row rows[] = {
        {"grey is its own level",
         imageOf(1, 1,
                 [](auto, auto) {
                     return Rgba{200, 200, 200, 255};
                 }),
         {1, 1},
         {200}},
        {"red, green and blue weigh 0.299, 0.587 and 0.114",
         imageOf(3, 1,
                 [](std::int32_t x, auto) {
                     // At full strength the channels give 76.245, 149.685 and 29.07, which round
                     // to the three levels expected.
                     return x == 0 ? Rgba{255, 0, 0, 255}
                         : x == 1  ? Rgba{0, 255, 0, 255}
                                   : Rgba{0, 0, 255, 255};
                 }),
         {3, 1},
         {76, 150, 29}},
        {"black at alpha 128 and 127 over white, and a transparent colour",
         imageOf(3, 1,
                 [](std::int32_t x, auto) {
                     // Black at alpha 128 lets 127 / 255 of the white through, hence 127, and
                     // alpha 127 gives 128. At alpha 0 the colour has no say and the cell is
                     // white.
                     return x == 0 ? Rgba{0, 0, 0, 128}
                         : x == 1  ? Rgba{0, 0, 0, 127}
                                   : Rgba{10, 200, 30, 0};
                 }),
         {3, 1},
         {127, 128, 255}},
        {"three pixels into two cells: the middle one counts half in each",
         imageOf(3, 1, [](std::int32_t x, auto) { return x == 0 ? White : Black; }),
         {2, 1},
         {170, 0}},
        {"three by three into two by two: the centre pixel is a quarter of each",
         imageOf(3, 3,
                 [](std::int32_t x, std::int32_t y) { return x == 1 && y == 1 ? White : Black; }),
         {2, 2},
         {28, 28, 28, 28}},
        // 10.602 and 11.628: rounding each pixel first would give 11 and 12, then 12.
        {"rounded once, from the average colour",
         imageOf(2, 1,
                 [](std::int32_t x, auto) {
                     // The two pixels average 11.115, so the cell is 11.
                     return Rgba{0, 0, std::uint8_t(x == 0 ? 93 : 102), 255};
                 }),
         {1, 1},
         {11}},
        {"halves round up",
         imageOf(2, 1, [](std::int32_t x, auto) { return x == 0 ? White : Black; }),
         {1, 1},
         {128}},
        {"cells row after row", drawing({"#.", "..", ".."}), {1, 3}, {128, 255, 255}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CellLuminances(row.image, row.grid), row.levels) << row.name;
}

TEST(PictureCells, OtsuTakesTheSmallestLevelOfGreatestBetweenClassVariance)
{
    std::vector<std::uint8_t> ramp;
    for (int level = 0; level < 256; ++level)
        ramp.push_back(static_cast<std::uint8_t>(level));
    // Exactly as many levels as the function accepts, half 0 and half 255; the last row of the
    // table has one more and gets no threshold.
    std::vector<std::uint8_t> halves(MaxOtsuLevels, 0);
    std::fill(halves.begin() + MaxOtsuLevels / 2, halves.end(), 255);
    struct Row {
        const char* name;
        std::vector<std::uint8_t> levels;
        std::optional<std::uint8_t> threshold;
    };
    // The threshold is the highest level of the dark class, and the order of the input does not
    // matter. The variances compare as dark count * light count * squared difference of the means.
    // For {0, 100, 200} both splits give 2 * 150 * 150 = 45000, so the lower level wins. In the
    // row with 60, the split after 0 gives about 352667 and the split after 60 gives 12 * 190 *
    // 190 = 433200, so 60 is dark.
    const Row rows[] = {
        {"even ramp: the middle", ramp, 127},
        {"two levels: the lower one, not a level between", {220, 30, 30}, 30},
        // The splits after 0 and after 100 have the same variance.
        {"a tie goes to the lower level", {0, 100, 200}, 0},
        // The mean, 57.5, would leave 60 above.
        {"a level above the mean joins the dark class", {0, 0, 0, 0, 0, 60, 200, 200}, 60},
        // The middle of the range, 127.5, would take 100 and 110 in.
        {"levels below the middle of the range stay light",
         {0, 0, 0, 0, 0, 0, 0, 0, 100, 110, 255},
         0},
        {"as many levels as are taken", halves, 0},
        {"one level", {7, 7, 7}, std::nullopt},
        {"black only", {0}, std::nullopt},
        {"no levels", {}, std::nullopt},
        {"more levels than are taken", std::vector<std::uint8_t>(MaxOtsuLevels + 1, 9),
         std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OtsuThreshold(row.levels), row.threshold) << row.name;
}

TEST(PictureCells, PicturesBecomeCells)
{
    struct Row {
        const char* name;
        RgbaImage image;
        std::vector<std::string> cells;
    };
    // Cells at or below the threshold are painted, so what counts is contrast with the other
    // cells, not darkness as such. In the 1000 x 1 picture a cell with one black pixel in ten has
    // the level 229.5, rounded to 230, and is still painted because the rest are 255.
    const Row rows[] = {
        {"checkerboard", drawing({"#.", ".#"}), {"#.", ".#"}},
        {"pixel art, one cell per pixel",
         drawing({".......", ".##.o#.", "#..#..#", "......."}),
         {".......", ".##.##.", "#..#..#", "......."}},
        {"transparent around a dark shape",
         drawing({"      ", "  oo  ", " oooo ", "  oo  "}),
         {"......", "..##..", ".####.", "..##.."}},
        {"one colour, white", drawing({"....", "...."}), {"....", "...."}},
        {"a pixel between colours takes the darker class", drawing({"#o.", "..."}), {"##.", "..."}},
        {"grey ramp: the darker half",
         imageOf(16, 16,
                 [](std::int32_t x, std::int32_t y) {
                     // Each level from 0 to 255 occurs once. The threshold is 127, which is the
                     // last pixel of row 7, so rows 0 to 7 are painted.
                     const auto level = static_cast<std::uint8_t>(y * 16 + x);
                     return Rgba{level, level, level, 255};
                 }),
         rowsOf(16, 16, [](auto, std::int32_t y) { return y < 8; })},
        {"300 x 150, left half black",
         imageOf(300, 150, [](std::int32_t x, auto) { return x < 150 ? Black : White; }),
         rowsOf(100, 50, [](std::int32_t x, auto) { return x < 50; })},
        // Each cell of the first column is half the black line.
        {"a one-pixel line in 200 x 200 survives the averaging",
         imageOf(200, 200, [](std::int32_t x, auto) { return x == 0 ? Black : White; }),
         rowsOf(100, 100, [](std::int32_t x, auto) { return x == 0; })},
        {"1 x 1000, top half black",
         imageOf(1, 1000, [](auto, std::int32_t y) { return y < 500 ? Black : White; }),
         rowsOf(1, 100, [](auto, std::int32_t y) { return y < 50; })},
        {"1000 x 1, a black pixel in each tenth",
         imageOf(1000, 1, [](std::int32_t x, auto) { return x % 100 == 0 ? Black : White; }),
         rowsOf(100, 1, [](std::int32_t x, auto) { return x % 10 == 0; })},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PictureCells cells = ConvertPicture(row.image);
        // The expected strings also give the expected size, so each row of the table needs at
        // least one string in cells.
        EXPECT_EQ(cells.size.width, static_cast<std::int32_t>(row.cells[0].size()));
        EXPECT_EQ(cells.size.height, static_cast<std::int32_t>(row.cells.size()));
        EXPECT_EQ(drawn(cells), row.cells);
    }
}

// Where every cell has one luminance over white, Otsu has nothing to split:
// the coverage decides, and where it is even, the level does.
TEST(PictureCells, PicturesOfOneLevel)
{
    const auto grey = [](std::uint8_t level) {
        return imageOf(3, 2, [level](auto, auto) { return Rgba{level, level, level, 255}; });
    };
    // White, opaque or not, is white over white.
    const auto shape = [](Rgba ink) {
        // The ink covers the two middle pixels of the lower row. The rest has the same colour at
        // alpha 0, so only the alpha tells the shape from its surroundings.
        return imageOf(4, 2, [ink](std::int32_t x, std::int32_t y) {
            return x >= 1 && x <= 2 && y == 1 ? ink : Rgba{ink.r, ink.g, ink.b, 0};
        });
    };
    struct Row {
        const char* name;
        RgbaImage image;
        std::vector<std::string> cells;
    };
    // With even coverage the level is held against a fixed limit, painted up to 127 and empty from
    // 128. The black shape does not need that rule: over white its cells are 0 and the others 255,
    // so Otsu can split them.
    const Row rows[] = {
        {"all black", grey(0), {"###", "###"}},
        {"all white", grey(255), {"...", "..."}},
        {"all grey 127", grey(127), {"###", "###"}},
        {"all grey 128", grey(128), {"...", "..."}},
        {"one black pixel", drawing({"#"}), {"#"}},
        {"a white shape on transparency", shape({255, 255, 255, 255}), {"....", ".##."}},
        {"half-covering white: alpha 128 counts, 127 does not",
         imageOf(2, 1,
                 [](std::int32_t x, auto) {
                     // Both pixels are 255 over white, so the coverage alone has to separate them.
                     return Rgba{255, 255, 255, std::uint8_t(x ? 127 : 128)};
                 }),
         {"#."}},
        {"a black shape on transparency, by its luminance",
         shape({0, 0, 0, 255}),
         {"....", ".##."}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(drawn(ConvertPicture(row.image)), row.cells) << row.name;
}

TEST(PictureCells, CoverageIsTheAreaWeightedAlpha)
{
    // Three pixels into two cells: the middle one counts half in each.
    const RgbaImage image = imageOf(3, 1, [](std::int32_t x, auto) {
        return Rgba{255, 255, 255, std::uint8_t(x == 0 ? 0 : x == 1 ? 101 : 255)};
    });
    RgbaImageRows rows(image);
    const CellLevels levels = CellLevelsOf(rows, {2, 1});
    // (0 * 2 + 101) / 3 = 33.67 and (101 + 255 * 2) / 3 = 203.67.
    EXPECT_EQ(levels.alpha, (std::vector<std::uint8_t>{34, 204}));
    // White over white is 255 at any alpha, so the coverage must not show in the luminance.
    EXPECT_EQ(levels.luminance, (std::vector<std::uint8_t>{255, 255}));
}

TEST(PictureCells, PaintedCellsComeRowAfterRow)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> places;
    for (CellPoint c : ConvertPicture(drawing({"#.#", ".#."})).painted)
        places.emplace_back(c.x, c.y);
    // Cell (2, 0) comes before (1, 1): the list is sorted by row first. Going column by column
    // would swap the two.
    EXPECT_EQ(places, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {2, 0}, {1, 1}}));
}

TEST(PictureCells, BuffersThatDoNotHoldTheirPixelsGiveNothing)
{
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    struct Row {
        const char* name;
        RgbaImage image;
    };
    // A 2 x 2 picture needs 16 bytes, so 15 and 17 are both refused. Two sides of -1 multiply to
    // one pixel, which matches the 4 bytes given, so the signs have to be checked on their own.
    // Max * Max wraps to 1 in 32 bits and would match 4 bytes as well.
    const Row rows[] = {
        {"empty", {}},
        {"no width", {0, 5, {}}},
        {"negative sides whose product matches the bytes", {-1, -1, {0, 0, 0, 255}}},
        {"a byte short", {2, 2, std::vector<std::uint8_t>(15)}},
        {"a byte over", {2, 2, std::vector<std::uint8_t>(17)}},
        {"sides whose product overflows an int", {Max, Max, std::vector<std::uint8_t>(4)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PictureCells cells = ConvertPicture(row.image);
        EXPECT_EQ(cells.size, CellGridSize{});
        EXPECT_TRUE(cells.painted.empty());
        // A grid of one cell fits any picture that has pixels, so there the refusal comes from the
        // buffer and not from the grid.
        EXPECT_TRUE(CellLuminances(row.image, {1, 1}).empty());
    }
}

TEST(PictureCells, LuminancesNeedAGridWithinThePicture)
{
    const RgbaImage image = drawing({"#..", "..#"});
    // The picture is 3 x 2. Each grid breaks one rule: a side of zero, a column too many, a row
    // too many, a negative side.
    const CellGridSize refused[] = {{0, 1}, {1, 0}, {4, 2}, {3, 3}, {-1, 2}};
    for (CellGridSize grid : refused)
        EXPECT_TRUE(CellLuminances(image, grid).empty()) << grid.width << " x " << grid.height;
    // A grid as large as the picture is the upper limit and still allowed.
    EXPECT_EQ(CellLuminances(image, {3, 2}).size(), 6u);
}

namespace {

// Rows of one colour that cancel the conversion as row `cancelAt` is asked for.
class CancellingRows : public RgbaRows {
public:
    // The flag is kept by reference. It must outlive this object and be the same one the
    // conversion is given, or setting it here would stop nothing.
    CancellingRows(std::int32_t width, std::int32_t height, std::int32_t cancelAt,
                   std::atomic<bool>& cancelled)
        : m_width(width)
        , m_height(height)
        , m_cancelAt(cancelAt)
        , m_cancelled(cancelled)
        , m_row(static_cast<std::size_t>(width) * 4, 0)
    {
    }
    std::int32_t width() const override { return m_width; }
    std::int32_t height() const override { return m_height; }
    // Each call overwrites the one buffer and returns it, so a row's bytes last only until the
    // next call. The row that sets the flag is still filled and returned, and it counts as asked.
    const std::uint8_t* row(std::int32_t y) override
    {
        ++asked;
        if (y == m_cancelAt)
            m_cancelled = true;
        // Half the rows light, so that the whole picture has two levels.
        std::fill(m_row.begin(), m_row.end(), y % 2 ? 255 : 0);
        // The fill wrote the alpha bytes too, leaving the dark rows transparent and so white; this
        // makes every pixel opaque.
        for (std::size_t i = 3; i < m_row.size(); i += 4)
            m_row[i] = 255;
        return m_row.data();
    }
    std::int32_t asked = 0;

private:
    std::int32_t m_width, m_height, m_cancelAt;
    std::atomic<bool>& m_cancelled;
    std::vector<std::uint8_t> m_row;
};

} // namespace

TEST(PictureCells, AConversionStopsAtTheRowAfterItsCancel)
{
    struct Row {
        const char* name;
        std::int32_t width, height, cancelAt;
        // Rows read, and the cells' size given.
        std::int32_t asked;
        CellGridSize size;
    };
    // The flag is looked at before each row and not after the last. Set during row 100, it stops
    // the conversion with rows 0 to 100 read, which is 101, and no size. Set during row 199, it
    // comes too late and the result is complete: 200 * 100 / 300 = 66.67, so 67 cells down.
    const Row rows[] = {
        {"cancelled before it began", 300, 200, -1, 0, {}},
        {"cancelled at the first row", 300, 200, 0, 1, {}},
        {"cancelled halfway", 300, 200, 100, 101, {}},
        {"cancelled at the last row, which it has read", 300, 200, 199, 200, {100, 67}},
        {"never cancelled", 300, 200, 1000, 200, {100, 67}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Row -1 is never asked for, so a cancel before the start has to be set here.
        std::atomic<bool> cancelled{row.cancelAt < 0};
        CancellingRows picture(row.width, row.height, row.cancelAt, cancelled);
        const PictureCells cells = ConvertPicture(picture, {}, &cancelled);
        EXPECT_EQ(picture.asked, row.asked);
        EXPECT_EQ(cells.size, row.size);
    }
}
