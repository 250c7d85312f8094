#include "raster/FloodFill.h"

#include "tests/support/PixelCheck.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korvel {
namespace {

using test::pixelsMatch;

constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Green = 0xFF00FF00;

QRgb colorOf(char c)
{
    switch (c) {
    case '#':
        return Black;
    case 'r':
        return Red;
    case 'g':
        return Green;
    default:
        return White;
    }
}

QImage imageFrom(const std::vector<std::string>& art)
{
    QImage image(static_cast<int>(art.front().size()), static_cast<int>(art.size()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colorOf(art[y][x]));
    return image;
}

struct ArtCase {
    const char* name;
    std::vector<std::string> before;
    QPoint seed;
    QRgb boundary;
    QRgb fill;
    std::vector<std::string> after;
};

// '#' black, '.' white, 'r' red, 'g' green.
const ArtCase ArtCases[] = {
    {"corner neighbours do not connect",
     {".#.", "#.#", ".#."},
     {0, 0},
     Black,
     Red,
     {"r#.", "#.#", ".#."}},
    {"stops at the boundary and paints over other colours",
     {"..g.#..", ".gg.#..", "....#.."},
     {0, 0},
     Black,
     Red,
     {"rrrr#..", "rrrr#..", "rrrr#.."}},
    {"boundary compares by RGB alone",
     {"...#.", "...#."},
     {0, 0},
     0x00000000,
     Red,
     {"rrr#.", "rrr#."}},
    {"seed on the boundary paints nothing",
     {"..#..", "..#.."},
     {2, 1},
     Black,
     Red,
     {"..#..", "..#.."}},
    {"whole image from its middle",
     {".....", ".g...", "....."},
     {2, 1},
     Black,
     Red,
     {"rrrrr", "rrrrr", "rrrrr"}},
    {"fill already in the region is passed through",
     {"g.g.#.", ".g.g#.", "g...#."},
     {1, 0},
     Black,
     Green,
     {"gggg#.", "gggg#.", "gggg#."}},
    {"fill colour of the boundary, as the preview fills",
     {"..#...", "#.#.#.", "..#.#.", "#####."},
     {0, 0},
     Black,
     Black,
     {"###...", "###.#.", "###.#.", "#####."}},
    {"comb: down one tooth gap and up the next",
     {".#.#.#.", ".#.#.#.", ".#.#.#.", ".......", "#######", "......."},
     {0, 0},
     Black,
     Red,
     {"r#r#r#r", "r#r#r#r", "r#r#r#r", "rrrrrrr", "#######", "......."}},
    {"upside-down comb from below",
     {".......", ".#.#.#.", ".#.#.#.", ".#.#.#."},
     {6, 3},
     Black,
     Red,
     {"rrrrrrr", "r#r#r#r", "r#r#r#r", "r#r#r#r"}},
    {"spiral in to its centre",
     {"...........", ".#########.", ".#.......#.", ".#.#####.#.", ".#.#...#.#.", ".#.#.#.#.#.",
      ".#.#.#...#.", ".#.#.#####.", ".#.#.......", ".#.#######.", "..........."},
     {5, 4},
     Black,
     Red,
     {"rrrrrrrrrrr", "r#########r", "r#rrrrrrr#r", "r#r#####r#r", "r#r#rrr#r#r", "r#r#r#r#r#r",
      "r#r#r#rrr#r", "r#r#r#####r", "r#r#rrrrrrr", "r#r#######r", "rrrrrrrrrrr"}},
};

TEST(FloodFillTest, FillsWhatIsReachableThroughEdgeNeighbours)
{
    for (const ArtCase& row : ArtCases) {
        SCOPED_TRACE(row.name);
        QImage image = imageFrom(row.before);
        floodFill(image, row.seed, row.boundary, row.fill);
        const QImage expected = imageFrom(row.after);
        EXPECT_TRUE(pixelsMatch(image, [&](int x, int y) { return expected.pixel(x, y); }));
    }
}

TEST(FloodFillTest, SeedOutsideTheImagePaintsNothing)
{
    const QImage before = imageFrom({"...", "..."});
    for (const QPoint seed : {QPoint(-1, 0), QPoint(3, 0), QPoint(0, -1), QPoint(0, 2)}) {
        SCOPED_TRACE(testing::Message() << "seed (" << seed.x() << ", " << seed.y() << ")");
        QImage image = before;
        floodFill(image, seed, Black, Red);
        EXPECT_TRUE(pixelsMatch(image, [](int, int) { return White; }));
    }
}

TEST(FloodFillTest, StoresOpaquePixelsInAnRgb32Image)
{
    QImage image = imageFrom({"..#"});
    floodFill(image, QPoint(0, 0), Black, 0x00FF0000);
    EXPECT_EQ(image.pixel(0, 0), Red);
}

// Four-neighbour fill one pixel at a time.
QImage referenceFill(QImage image, QPoint seed, QRgb boundary, QRgb fill)
{
    const auto isBoundary
        = [&](QPoint p) { return ((image.pixel(p) ^ boundary) & 0x00FFFFFF) == 0; };
    if (!image.rect().contains(seed) || isBoundary(seed))
        return image;
    std::vector<char> seen(static_cast<std::size_t>(image.width() * image.height()));
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        char& s = seen[static_cast<std::size_t>(p.y() * image.width() + p.x())];
        if (s || isBoundary(p))
            continue;
        s = 1;
        image.setPixel(p, fill);
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            if (image.rect().contains(p + step))
                stack.push_back(p + step);
    }
    return image;
}

// Widths around the 64-pixel words the fill works in, densities from a few
// walls to a maze, and fill colours that are the boundary, one already present
// and a new one.
TEST(FloodFillTest, MatchesAPixelByPixelFillOnRandomImages)
{
    std::mt19937 random(20240611);
    const int widths[] = {1, 2, 63, 64, 65, 127, 128, 129, 200};
    const QRgb palette[] = {Black, White, Red};
    for (const int width : widths) {
        for (const int percentBlack : {5, 30, 45, 60}) {
            for (const QRgb fill : {Black, Red, Green}) {
                const int height = std::uniform_int_distribution(1, 70)(random);
                SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << percentBlack
                                                << "% black, fill " << test::rgbText(fill));
                QImage image(width, height, QImage::Format_RGB32);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const bool black
                            = std::uniform_int_distribution(0, 99)(random) < percentBlack;
                        image.setPixel(x, y, black ? Black : palette[1 + random() % 2]);
                    }
                }
                const QPoint seed(std::uniform_int_distribution(0, width - 1)(random),
                                  std::uniform_int_distribution(0, height - 1)(random));
                const QImage expected = referenceFill(image, seed, Black, fill);
                floodFill(image, seed, Black, fill);
                EXPECT_TRUE(pixelsMatch(image, [&](int x, int y) { return expected.pixel(x, y); }));
            }
        }
    }
}

} // namespace
} // namespace korvel
