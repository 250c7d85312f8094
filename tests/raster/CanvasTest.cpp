/*
 * Runs the same drawing steps through Canvas on a Bitmap and through a plain reference, and
 * compares the two pixel by pixel. The rectangle tests mirror canvas calls on a Surface as they
 * go; the preview tests hand one PreviewSteps record to two functions that return an image. The
 * canvas may hold drawing back until the pixels are needed, so where a test calls bitmap.image()
 * is part of what it tests. Random input comes from fixed seeds, so a failing picture comes up
 * again on the next run.
 */
#include "raster/Bitmap.h"
#include "raster/CanvasFont.h"
#include "raster/FloodFill.h"
#include "raster/Fonts.h"
#include "raster/TextOut.h"
#include "tests/raster/Reference.h"
#include "tests/support/PixelCheck.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace korvel {
namespace {

constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Gray = 0xFF808080;
constexpr QRgb White = 0xFFFFFFFF;

using test::reference::Surface;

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
    Surface reference{31, 21};
};

TEST_F(CanvasTest, RectanglesFollowTheExcludedEdgeRuleAndClipToTheBitmap)
{
    struct Row {
        const char* name;
        PixelRect rect;
    };
    // With right and bottom excluded, cell covers 10 to 20 on both axes and so ends on the
    // bitmap's last row, 20. two_wide and one_high leave no room for an inside between their
    // borders. whole_bigger has its border in columns -1 and 31 and rows -1 and 21, just off the
    // bitmap, so only its red inside can show.
    const Row rows[] = {
        {"cell", {10, 10, 21, 21}},
        {"one_pixel", {3, 3, 4, 4}},
        {"two_wide", {5, 2, 7, 9}},
        {"one_high", {2, 5, 12, 6}},
        {"empty", {4, 4, 4, 9}},
        {"inverted", {9, 9, 4, 4}},
        {"left_cut", {-5, 2, 6, 8}},
        {"right_cut", {25, 2, 40, 8}},
        {"top_cut", {2, -4, 9, 3}},
        {"bottom_cut", {2, 15, 9, 30}},
        {"whole_bigger", {-1, -1, 32, 22}},
        {"outside", {40, 40, 50, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        canvas().setBrushColor(White);
        canvas().fillRect({0, 0, 31, 21});
        reference.fillRect({0, 0, 31, 21}, White);
        canvas().setPenColor(Gray);
        canvas().setBrushColor(Red);
        canvas().rectangle(row.rect);
        reference.rectangle(row.rect, Gray, Red);
        EXPECT_TRUE(
            test::pixelsMatch(bitmap.image(), [&](int x, int y) { return reference.at(x, y); }));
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
            // right - 1 is the last column just drawn, so about two times in three the next
            // rectangle draws over that border. With x = 2 and right = 7 it starts at 6, or else
            // at 7, where the two touch without sharing a column.
            x = right - 1 + static_cast<int>(random() % 3 == 0);
        }
        if (random() % 5 == 0) {
            // Elements in braces are evaluated left to right, so the two random() calls keep their
            // order and seed 7 gives the same picture with another compiler.
            const PixelRect r{static_cast<int>(random() % 31), static_cast<int>(random() % 21), 31,
                              21};
            canvas().setBrushColor(Blue);
            canvas().fillRect(r);
            reference.fillRect(r, Blue);
        }
    }
    EXPECT_TRUE(
        test::pixelsMatch(bitmap.image(), [&](int x, int y) { return reference.at(x, y); }));
}

TEST_F(CanvasTest, HeldBackRectanglesAreWrittenBeforeAnythingDrawsOverThem)
{
    // The two rectangles share column 10, and the blue strip in row 5 runs over it from column 5
    // to 14. Rectangles written after the strip would cover it in red and grey.
    canvas().setPenColor(Gray);
    canvas().setBrushColor(Red);
    canvas().rectangle({0, 0, 11, 11});
    canvas().rectangle({10, 0, 21, 11});
    canvas().setBrushColor(Blue);
    canvas().fillRect({5, 5, 15, 6});
    reference.rectangle({0, 0, 11, 11}, Gray, Red);
    reference.rectangle({10, 0, 21, 11}, Gray, Red);
    reference.fillRect({5, 5, 15, 6}, Blue);
    EXPECT_TRUE(
        test::pixelsMatch(bitmap.image(), [&](int x, int y) { return reference.at(x, y); }));
}

TEST_F(CanvasTest, ResizingTheBitmapDropsNothingIntoTheNewPixels)
{
    // The image is not read before the width changes, so the rectangle may still be held back at
    // that point. Written after the change, its grey border would show in pixels that must be
    // white.
    canvas().setPenColor(Gray);
    canvas().rectangle({0, 0, 11, 11});
    bitmap.setWidth(40);
    EXPECT_TRUE(test::pixelsMatch(bitmap.image(), [](int, int) { return White; }));
}

// A bitmap reuses its pages for a smaller size, and for any size while they
// are small: the new size starts white, however the pages were drawn on, and a
// copy of the image taken before keeps its own pixels.
TEST_F(CanvasTest, ANewSizeIsWhiteAndAnEarlierCopyKeepsItsPixels)
{
    struct Row {
        const char* name;
        int width;
        int height;
        bool keepCopy;
    };
    const Row rows[] = {
        {"narrower", 20, 21, false},
        {"lower", 31, 10, false},
        {"larger", 60, 40, false},
        {"narrower with a copy held", 20, 21, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bitmap.setWidth(31);
        bitmap.setHeight(21);
        canvas().setBrushColor(Gray);
        canvas().fillRect({0, 0, 31, 21});
        canvas().fillRect({0, 0, 1, 1});
        // QImage copies share their pixels until one is written to, so the copy keeps hold of the
        // grey ones and the new size must not draw in them. The other rows do not read the image
        // before the change, so there the grey may not have been written yet.
        const QImage copy = row.keepCopy ? bitmap.image() : QImage();
        bitmap.setWidth(row.width);
        bitmap.setHeight(row.height);
        EXPECT_TRUE(test::pixelsMatch(bitmap.image(), [](int, int) { return White; }));
        if (row.keepCopy) {
            EXPECT_TRUE(test::pixelsMatch(copy, [](int, int) { return Gray; }));
        }
    }
}

// The grid view's sequence: a white fill of the whole bitmap, then a grey-edged
// rectangle per cell sharing its edges with its neighbours. What the canvas
// leaves out or holds back (the fill under the cells, a row a neighbour writes
// over) must not change a pixel; nor may cells that do not cover the bitmap,
// or come in another order.
struct GridCase {
    const char* name;
    int columns;
    int rows;
    int extraWidth; // bitmap pixels right of the grid
    bool bottomUp;
};

const GridCase GridCases[] = {
    {"1 x 1", 1, 1, 0, false},
    {"10 x 10", 10, 10, 0, false},
    {"100 x 100", 100, 100, 0, false},
    {"300 x 300", 300, 300, 0, false},
    {"a column of the bitmap right of the cells", 10, 10, 1, false},
    {"rows of cells bottom up", 10, 10, 0, true},
};

TEST(CanvasGridTest, CellsOverAWhiteFillGiveWhatDrawingEachAloneGives)
{
    std::mt19937 random(11);
    const QRgb colours[] = {Red, Blue, White, 0xFF00FFFF, 0xFF000000};
    for (const GridCase& row : GridCases) {
        SCOPED_TRACE(row.name);
        // Cells are 11 pixels wide and start every 10, so neighbours share a border column and ten
        // of them take 10 * 10 + 1 = 101 pixels. Columns added by extraWidth are reached by no
        // cell and must keep the white of the fill.
        const int width = 10 * row.columns + 1 + row.extraWidth;
        const int height = 10 * row.rows + 1;
        Bitmap bitmap([] {});
        bitmap.setWidth(width);
        bitmap.setHeight(height);
        Surface reference(width, height);
        Canvas& canvas = bitmap.canvas();
        // Pixels of another colour under everything, which a fill left out would show.
        canvas.setBrushColor(Blue);
        canvas.fillRect({0, 0, width, height});
        // Reading the image gets the blue into the pixels. Without it the white fill could replace
        // a blue one that was still held back, and leaving out the white would go unnoticed.
        bitmap.image();
        reference.fillRect({0, 0, width, height}, Blue);
        // Nothing reads the image between the frames, so the second white fill arrives while cells
        // of the first may still be held back.
        for (int frame = 0; frame < 2; ++frame) {
            canvas.setBrushColor(White);
            canvas.fillRect({0, 0, width, height});
            reference.fillRect({0, 0, width, height}, White);
            canvas.setPenColor(Gray);
            for (int r = 0; r < row.rows; ++r) {
                const int y = row.bottomUp ? row.rows - 1 - r : r;
                for (int x = 0; x < row.columns; ++x) {
                    const QRgb brush = colours[random() % 5];
                    const PixelRect cell{10 * x, 10 * y, 10 * x + 11, 10 * y + 11};
                    canvas.setBrushColor(brush);
                    canvas.rectangle(cell);
                    reference.rectangle(cell, Gray, brush);
                }
            }
        }
        const QImage& image = bitmap.image();
        EXPECT_TRUE(test::pixelsMatch(image, [&](int x, int y) { return reference.at(x, y); }));
    }
}

// Digit text on a fill and a flood fill around it, held back by the canvas as
// a bit per pixel and filled there, against the same steps by the reference.
constexpr QRgb Black = 0xFF000000;

// Steps run in a fixed order: fill, text, perhaps a read of the pixels, flood fill. The defaults
// are the preview's own, and a test changes members to leave that path.
struct PreviewSteps {
    QRgb fill = White; // of the whole bitmap, or of fillArea when it is set
    std::optional<PixelRect> fillArea;
    QRgb textBack = White;
    QString text;
    QPoint seed{0, 0};
    QRgb boundary = Black;
    QRgb fillColor = Black; // the flood fill's
    bool readBeforeFill = false;
};

QString randomDigitText(std::mt19937& random, int columns, int rows)
{
    QString text;
    // The last line ends in a line break too, so 4 rows split at the breaks into 5 strings, the
    // fifth empty.
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x)
            text += QChar(u'0' + static_cast<char16_t>(random() % 10));
        text += QStringLiteral("\r\n");
    }
    return text;
}

QImage previewThroughCanvas(const PreviewSteps& steps, QSize size, int pixelSize)
{
    Bitmap bitmap([] {});
    bitmap.setWidth(size.width());
    bitmap.setHeight(size.height());
    Canvas& canvas = bitmap.canvas();
    canvas.font().pixelSize = pixelSize;
    canvas.font().name = JapaneseGothicFace;
    canvas.font().color = Black;
    // One brush colour serves the fill, the text background and the flood fill, so it has to be
    // set again before each.
    canvas.setBrushColor(steps.fill);
    canvas.fillRect(steps.fillArea.value_or(PixelRect{0, 0, size.width(), size.height()}));
    canvas.setBrushColor(steps.textBack);
    // The text area starts at column 1, which keeps column 0 free as background for the default
    // seed (0, 0).
    canvas.drawText(steps.text, {1, 0, size.width(), size.height()});
    if (steps.readBeforeFill)
        bitmap.image();
    canvas.setBrushColor(steps.fillColor);
    canvas.floodFill(steps.seed.x(), steps.seed.y(), steps.boundary);
    return bitmap.image().copy();
}

// The same steps by the painter and pixel by pixel.
QImage previewByTheReference(const PreviewSteps& steps, QSize size, int pixelSize)
{
    QImage image(size, QImage::Format_RGB32);
    // A new bitmap starts white, and a fillArea leaves the pixels outside it as they were, so the
    // reference needs the same start. The loop below does not clip: fillArea has to lie within
    // size.
    image.fill(White);
    const PixelRect area = steps.fillArea.value_or(PixelRect{0, 0, size.width(), size.height()});
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            image.setPixel(x, y, steps.fill);
    const QFont font = canvasFont({JapaneseGothicFace, Black, pixelSize});
    image = test::reference::paintedLines(image, steps.text.split(QStringLiteral("\r\n")),
                                          {1, 0, size.width(), size.height()}, font, Black,
                                          steps.textBack, QFontMetrics(font, &image).height());
    return test::reference::filled(image, steps.seed, steps.boundary, steps.fillColor);
}

testing::AssertionResult samePixels(const QImage& image, const QImage& expected)
{
    // Comparing whole images is the quick way for large ones. When they differ, perhaps only in
    // format, pixelsMatch decides by colour, and it looks up positions in expected, so both need
    // the same size.
    if (image == expected)
        return testing::AssertionSuccess();
    return test::pixelsMatch(image, [&](int x, int y) { return expected.pixel(x, y); });
}

TEST(CanvasPreviewTest, RandomDigitTextsFilledAroundGiveTheReferencePixels)
{
    std::mt19937 random(12);
    for (const int pixelSize : {11, 12}) {
        const int lineHeight
            = QFontMetrics(canvasFont({JapaneseGothicFace, Black, pixelSize})).height();
        for (const int side : {1, 10, 100, 300}) {
            SCOPED_TRACE(testing::Message()
                         << side << " x " << side << " digits at " << pixelSize << " px");
            PreviewSteps steps;
            steps.text = randomDigitText(random, side, side);
            // A side of 10 gives 101 pixels by ten line heights: ten pixels a digit, one more for
            // column 0, and no height for the empty line after the last break.
            const QSize size(10 * side + 1, lineHeight * side);
            EXPECT_TRUE(samePixels(previewThroughCanvas(steps, size, pixelSize),
                                   previewByTheReference(steps, size, pixelSize)));
        }
    }
}

// Steps the bit plane cannot stand for, or a seed it must refuse, each one way
// off the preview's own.
TEST(CanvasPreviewTest, StepsOffTheHeldBackOnesGiveTheReferencePixelsToo)
{
    struct Row {
        const char* name;
        std::function<void(PreviewSteps&)> change;
    };
    // Blue occurs nowhere in the picture, so with that boundary the fill runs over the text and
    // reaches the whole bitmap. With White the default seed is itself on the boundary and there is
    // nothing to fill.
    const Row rows[] = {
        {"the preview's own", [](PreviewSteps&) {}},
        {"a line of other text",
         [](PreviewSteps& s) { s.text.replace(0, 3, QStringLiteral("Wg8")); }},
        {"text background not the fill's colour", [](PreviewSteps& s) { s.textBack = Red; }},
        {"fill not of the whole bitmap",
         [](PreviewSteps& s) {
             s.fillArea = PixelRect{0, 0, 40, 20};
         }},
        {"non-opaque fill colour", [](PreviewSteps& s) { s.fill = 0x00FFFFFF; }},
        {"pixels read between text and fill", [](PreviewSteps& s) { s.readBeforeFill = true; }},
        {"seed outside the bitmap",
         [](PreviewSteps& s) {
             s.seed = {-1, 0};
         }},
        {"seed on the text",
         [](PreviewSteps& s) {
             s.seed = {3, 6};
         }},
        {"boundary of neither colour", [](PreviewSteps& s) { s.boundary = Blue; }},
        {"boundary the background's colour", [](PreviewSteps& s) { s.boundary = White; }},
        {"fill in a colour other than the text's", [](PreviewSteps& s) { s.fillColor = Red; }},
        {"fill in the background's colour", [](PreviewSteps& s) { s.fillColor = White; }},
        {"no text at all", [](PreviewSteps& s) { s.text.clear(); }},
    };
    std::mt19937 random(13);
    const int pixelSize = 11;
    const int lineHeight
        = QFontMetrics(canvasFont({JapaneseGothicFace, Black, pixelSize})).height();
    const QSize size(101, 4 * lineHeight);
    const QString text = randomDigitText(random, 10, 4);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Steps are built anew for each row from the same text, so a change made by one row does
        // not carry over to the next.
        PreviewSteps steps;
        steps.text = text;
        row.change(steps);
        EXPECT_TRUE(samePixels(previewThroughCanvas(steps, size, pixelSize),
                               previewByTheReference(steps, size, pixelSize)));
    }
}

} // namespace
} // namespace korvel
