/*
 * Checks what a Bitmap's Canvas draws against a plain model that sets one pixel at a time. Three
 * tests give the same rectangles and fills to both and match the bitmap's image with the model,
 * which needs both to have one size and to start white. The last test resizes the bitmap after
 * drawing and expects only white.
 */
#include "platform/Bitmap.h"
#include "tests/support/PixelCheck.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace korvel {
namespace {

constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Gray = 0xFF808080;
constexpr QRgb White = 0xFFFFFFFF;

// The Windows rules pixel by pixel: right column and bottom row excluded; the
// outermost ring of a rectangle in the pen colour, the rest in the brush.
class ReferenceSurface {
public:
    // Starts white, as the tests that paint no background first rely on it.
    ReferenceSurface(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_pixels(static_cast<std::size_t>(width) * height, White)
    {
    }
    void fillRect(const PixelRect& r, QRgb brush)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                set(x, y, brush);
    }
    void rectangle(const PixelRect& r, QRgb pen, QRgb brush)
    {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                // For {10, 10, 21, 21} the ring is columns and rows 10 and 20. {5, 2, 7, 9} has
                // only columns 5 and 6, both ring, so its brush never shows.
                const bool ring = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
                set(x, y, ring ? pen : brush);
            }
        }
    }
    QRgb at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

private:
    void set(int x, int y, QRgb c)
    {
        // Clipping comes after the ring is worked out from the full rectangle, so a cut side gets
        // no new border: {-5, 2, 6, 8} shows the brush in column 0 on rows 3 to 6.
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            m_pixels[static_cast<std::size_t>(y) * m_width + x] = c;
    }
    int m_width;
    int m_height;
    std::vector<QRgb> m_pixels;
};

class CanvasTest : public testing::Test {
protected:
    CanvasTest()
        : bitmap([] {})
    {
        bitmap.setWidth(31);
        bitmap.setHeight(21);
    }

    Canvas& canvas() { return bitmap.canvas(); }

    Bitmap bitmap;
    ReferenceSurface reference{31, 21};
};

TEST_F(CanvasTest, RectanglesFollowTheExcludedEdgeRuleAndClipToTheBitmap)
{
    struct Row {
        const char* name;
        PixelRect rect;
    };
    // With right not beyond left, as in empty and inverted, the model's loops never run. The ring
    // of whole_bigger falls wholly outside the bitmap, so only its brush is seen.
    const Row rows[] = {
        {"cell", {10, 10, 21, 21}},     {"one_pixel", {3, 3, 4, 4}},     {"two_wide", {5, 2, 7, 9}},
        {"one_high", {2, 5, 12, 6}},    {"empty", {4, 4, 4, 9}},         {"inverted", {9, 9, 4, 4}},
        {"left_cut", {-5, 2, 6, 8}},    {"right_cut", {25, 2, 40, 8}},   {"top_cut", {2, -4, 9, 3}},
        {"bottom_cut", {2, 15, 9, 30}}, {"whole_bigger", {-1, -1, 32, 22}}, {"outside", {40, 40, 50, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Wipes the row before; the brush must be set back to white, being still Red from that
        // row.
        canvas().setBrushColor(White);
        canvas().fillRect({0, 0, 31, 21});
        reference.fillRect({0, 0, 31, 21}, White);
        canvas().setPenColor(Gray);
        canvas().setBrushColor(Red);
        canvas().rectangle(row.rect);
        reference.rectangle(row.rect, Gray, Red);
        EXPECT_TRUE(test::pixelsMatch(bitmap.image(), [&](int x, int y) { return reference.at(x, y); }));
    }
}

TEST_F(CanvasTest, RowsOfSharedBorderRectanglesGiveWhatOneByOneDrawingGives)
{
    // Random runs of neighbours sharing a column, broken by pen changes, gaps,
    // clipped ones and fills, compared with drawing each rectangle on its own.
    std::mt19937 random(7);
    const QRgb colours[] = {Red, Blue, Gray, White};
    for (int round = 0; round < 200; ++round) {
        int x = static_cast<int>(random() % 8) - 3;
        const int top = static_cast<int>(random() % 24) - 3;
        const int bottom = top + static_cast<int>(random() % 6);
        const QRgb pen = colours[random() % 4];
        canvas().setPenColor(pen);
        for (int n = static_cast<int>(random() % 6); n > 0; --n) {
            const int right = x + 1 + static_cast<int>(random() % 7);
            const QRgb brush = colours[random() % 4];
            canvas().setBrushColor(brush);
            canvas().rectangle({x, top, right, bottom});
            reference.rectangle({x, top, right, bottom}, pen, brush);
            // About two times in three the next rectangle starts on the last column of this one,
            // otherwise just past it: after x = 2 and right = 6 it starts at 5 or 6.
            x = right - 1 + static_cast<int>(random() % 3 == 0);
        }
        if (random() % 5 == 0) {
            const PixelRect r{static_cast<int>(random() % 31), static_cast<int>(random() % 21), 31, 21};
            canvas().setBrushColor(Blue);
            canvas().fillRect(r);
            reference.fillRect(r, Blue);
        }
    }
    EXPECT_TRUE(test::pixelsMatch(bitmap.image(), [&](int x, int y) { return reference.at(x, y); }));
}

TEST_F(CanvasTest, HeldBackRectanglesAreWrittenBeforeAnythingDrawsOverThem)
{
    canvas().setPenColor(Gray);
    canvas().setBrushColor(Red);
    canvas().rectangle({0, 0, 11, 11});
    canvas().rectangle({10, 0, 21, 11});
    canvas().setBrushColor(Blue);
    // One row high and across the shared column 10. Were the rectangles written after it, row 5
    // would lose its blue.
    canvas().fillRect({5, 5, 15, 6});
    reference.rectangle({0, 0, 11, 11}, Gray, Red);
    reference.rectangle({10, 0, 21, 11}, Gray, Red);
    reference.fillRect({5, 5, 15, 6}, Blue);
    EXPECT_TRUE(test::pixelsMatch(bitmap.image(), [&](int x, int y) { return reference.at(x, y); }));
}

TEST_F(CanvasTest, ResizingTheBitmapDropsNothingIntoTheNewPixels)
{
    canvas().setPenColor(Gray);
    canvas().rectangle({0, 0, 11, 11});
    // The image has not been read since the rectangle was drawn, so a held-back rectangle would
    // still be waiting here.
    bitmap.setWidth(40);
    EXPECT_TRUE(test::pixelsMatch(bitmap.image(), [](int, int) { return White; }));
}

} // namespace
} // namespace korvel
