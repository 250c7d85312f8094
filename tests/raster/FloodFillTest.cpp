/*
 * Tests the flood fill in its two forms: on the pixels of a QImage, and on a PlanePicture, which
 * keeps a two-coloured picture as one bit per pixel and is written out to an image. Small pictures
 * typed as text settle the rules on neighbours, boundary and colour, with the expected result
 * written beside them. Random pictures are compared with a pixel-by-pixel fill from
 * test::reference, at widths chosen around the word size. The generators have fixed seeds, and
 * SCOPED_TRACE names the case that failed.
 */
#include "raster/FloodFill.h"

#include "tests/raster/Reference.h"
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
    // The first string sets the width, so art must not be empty and no later string may be
    // shorter; a longer one is cut off.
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
        // In the first case the seed's right and lower neighbours are black, so one pixel turns
        // red although the diagonal one is white. Where the fill is green and the picture already
        // has green, the seed's neighbours are all green: a fill that took them for done would
        // stop after one pixel. With black as both boundary and fill, a painted pixel looks like a
        // wall, so colour alone cannot tell where the fill has been.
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
                // The standard fixes what mt19937 yields but not how uniform_int_distribution uses
                // it, so the pictures repeat from run to run but can differ with another standard
                // library.
                const int height = std::uniform_int_distribution(1, 70)(random);
                SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << percentBlack
                                                << "% black, fill " << test::rgbText(fill));
                QImage image(width, height, QImage::Format_RGB32);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const bool black
                            = std::uniform_int_distribution(0, 99)(random) < percentBlack;
                        // palette[0] is skipped: black comes only from percentBlack, and the
                        // remaining pixels are White or Red at even odds.
                        image.setPixel(x, y, black ? Black : palette[1 + random() % 2]);
                    }
                }
                const QPoint seed(std::uniform_int_distribution(0, width - 1)(random),
                                  std::uniform_int_distribution(0, height - 1)(random));
                // The reference has to run first, since floodFill changes image in place. A seed
                // on a black pixel is a case too: there both must leave the picture alone.
                const QImage expected = test::reference::filled(image, seed, Black, fill);
                floodFill(image, seed, Black, fill);
                EXPECT_TRUE(pixelsMatch(image, [&](int x, int y) { return expected.pixel(x, y); }));
            }
        }
    }
}

// A two-coloured picture held as a plane: the fill on its bits and the writer
// of its pixels, each against the reference on the written pixels. Boundaries
// of either colour and of neither, fills in the set colour (text filled around
// in its own colour), in the clear colour and in a third.
PlanePicture randomPlanePicture(std::mt19937& random, int width, int height, int percentSet)
{
    PlanePicture picture{{}, White, Black};
    // The loop only sets bits, so the plane has to be sized and clear before it. Pixel x sits in
    // word x / WordBits, its bit counted from the low end: with 64-bit words, x = 70 is bit 6 of
    // word 1. The 1 is made a Word before the shift because an int is too narrow for it.
    picture.plane.reset(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::uniform_int_distribution(0, 99)(random) < percentSet)
                picture.plane[y][x / BitPlane::WordBits] |= BitPlane::Word{1}
                    << (x % BitPlane::WordBits);
    return picture;
}

TEST(FloodFillTest, FillOfAPlanePictureMatchesAPixelByPixelFillOfItsPixels)
{
    std::mt19937 random(20261226);
    // Among these are the widths one below, at and one above 8 and 64, so rows end just before, on
    // and just after a byte or a word.
    const int widths[] = {1, 7, 8, 9, 63, 64, 65, 129, 200};
    for (const int width : widths) {
        for (const int percentSet : {5, 45, 60}) {
            // Red is not in the picture, so with that boundary the fill covers the whole of it,
            // whatever the seed.
            for (const QRgb boundary : {Black, White, Red}) {
                for (const QRgb fill : {Black, White, Green}) {
                    const int height = std::uniform_int_distribution(1, 40)(random);
                    SCOPED_TRACE(testing::Message()
                                 << width << " x " << height << ", " << percentSet
                                 << "% set, boundary " << test::rgbText(boundary) << ", fill "
                                 << test::rgbText(fill));
                    const PlanePicture picture
                        = randomPlanePicture(random, width, height, percentSet);
                    const QPoint seed(std::uniform_int_distribution(0, width - 1)(random),
                                      std::uniform_int_distribution(0, height - 1)(random));
                    const QImage expected = test::reference::filled(
                        test::reference::pixelsOf(picture), seed, boundary, fill);
                    // A QImage made this way has undefined pixels, so the fill must write the
                    // whole picture and not just what it reached. With the seed on the boundary
                    // nothing is filled, and the image must still get the picture's own colours.
                    QImage image(width, height, QImage::Format_RGB32);
                    // Handed over without a size and not looked at afterwards; a new one for each
                    // case keeps bits of the last from playing a part.
                    BitPlane reached;
                    floodFill(image, picture, seed, boundary, fill, reached);
                    EXPECT_TRUE(
                        pixelsMatch(image, [&](int x, int y) { return expected.pixel(x, y); }));
                }
            }
        }
    }
}

TEST(FloodFillTest, PlanePictureIsWrittenBitForPixel)
{
    std::mt19937 random(20261227);
    for (const int width : {1, 7, 8, 9, 63, 64, 65, 129, 200}) {
        // At 0 and 100 the picture has a single colour, so a writer that swapped the two colours
        // would be wrong at each pixel.
        for (const int percentSet : {0, 30, 100}) {
            SCOPED_TRACE(testing::Message() << width << " wide, " << percentSet << "% set");
            const PlanePicture picture = randomPlanePicture(random, width, 3, percentSet);
            const QImage expected = test::reference::pixelsOf(picture);
            QImage image(width, 3, QImage::Format_RGB32);
            writePlanePicture(image, picture);
            EXPECT_TRUE(pixelsMatch(image, [&](int x, int y) { return expected.pixel(x, y); }));
        }
    }
}

} // namespace
} // namespace korvel
