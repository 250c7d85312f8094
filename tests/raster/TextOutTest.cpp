/*
 * Checks drawTextLines, both into an image and into a bit plane. Digit lines are compared pixel by
 * pixel with what QPainter gives for the same font, rectangle and line height; a plane is first
 * turned into an image for that. The remaining tests need no reference picture: they check that
 * text other than digits leaves a plane alone, where lines start and are cut, and which colours
 * appear where. Random digits come from generators with fixed seeds, drawn from case after case,
 * so adding or reordering fonts or rectangles changes the digits of the cases after it.
 */
#include "raster/TextOut.h"

#include "raster/CanvasFont.h"
#include "raster/Fonts.h"
#include "tests/raster/Reference.h"
#include "tests/support/PixelCheck.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace korvel {
namespace {

using test::pixelsMatch;

// Three different colours, so that a pixel tells whether it was left alone, covered by background
// or inked. All are opaque, as pixel() reports full alpha for an RGB32 image and the comparisons
// take in the whole value.
constexpr QRgb Untouched = 0xFF00FF00;
constexpr QRgb Ink = 0xFF000080;
constexpr QRgb Back = 0xFFFFFF00;

// A new QImage holds undefined pixels, so it must be filled before anything can be said about what
// the drawing left alone.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Untouched);
    return image;
}

// Eight lines for images seven cells high, so that the bottom is reached. The images drawn on are
// 16 pixel sizes wide or more; at exactly 16, a line of 40 digits passes the right edge once a
// digit is wider than 0.4 of the pixel size.
QStringList randomDigitLines(std::mt19937& random)
{
    QStringList lines;
    for (int i = 0; i < 8; ++i) {
        QString line;
        // The fourth line is empty: it must draw nothing and still take up its line height, or the
        // lines after it move up.
        const int length = i == 3 ? 0 : std::uniform_int_distribution(1, 40)(random);
        for (int n = 0; n < length; ++n)
            line += QChar(u'0' + std::uniform_int_distribution(0, 9)(random));
        lines << line;
    }
    return lines;
}

struct RectCase {
    const char* name;
    int inset; // from every side of the image
    int extraLineHeight; // over the height of the character cell
};

// With a 15-pixel cell the image is 105 high. Inset by 5, the seventh line starts at 5 + 6 * 15 =
// 95 and is cut at 100. Overlapping, lines are 12 apart, and the eighth starts at 3 + 7 * 12 = 87,
// above the rectangle's end at 102.
const RectCase RectCases[] = {
    {"whole image", 0, 0},
    {"inset, lines cut on the right and at the bottom", 5, 0},
    {"lines apart", 2, 5},
    {"lines overlapping", 3, -3},
};

// Vertical-only hinting leaves advances fractional, as some faces have them
// whatever the hinting.
std::vector<QFont> digitFonts()
{
    std::vector<QFont> fonts;
    for (const char* face : {"VL PGothic", "VL Gothic"}) {
        for (const QFont::HintingPreference hinting :
             {QFont::PreferFullHinting, QFont::PreferVerticalHinting}) {
            for (const int pixelSize : {8, 11, 12, 13, 15, 16, 19, 24}) {
                fonts.push_back(canvasFont({QString::fromUtf8(face), Ink, pixelSize}));
                // Set after canvasFont has built the font, so that it overrides the hinting chosen
                // there.
                fonts.back().setHintingPreference(hinting);
            }
        }
    }
    return fonts;
}

// Digit lines are stamped from cached glyphs rather than laid out by the
// painter.
TEST(TextOutTest, DigitLinesAreThePainterPixels)
{
    std::mt19937 random(7);
    for (const QFont& font : digitFonts()) {
        const int height = QFontMetrics(font).height();
        for (const RectCase& row : RectCases) {
            SCOPED_TRACE(testing::Message()
                         << font.family().toStdString() << " " << font.pixelSize()
                         << " px, hinting " << font.hintingPreference() << ", " << row.name);
            const QStringList lines = randomDigitLines(random);
            // Both drawings start from this one surface: the copy detaches when it is first drawn
            // on, and paintedLines takes its image by value. A pixel changed outside the rectangle
            // therefore shows as a difference.
            const QImage before = blank(16 * font.pixelSize(), 7 * height);
            const PixelRect rect{row.inset, row.inset, before.width() - row.inset,
                                 before.height() - row.inset};
            const int lineHeight = height + row.extraLineHeight;
            QImage image = before;
            drawTextLines(image, lines.join(QStringLiteral("\r\n")), rect, font, Ink, Back,
                          lineHeight);
            const QImage expected
                = test::reference::paintedLines(before, lines, rect, font, Ink, Back, lineHeight);
            EXPECT_TRUE(pixelsMatch(image, [&](int x, int y) { return expected.pixel(x, y); }));
        }
    }
}

// The same lines into a bit plane, for text that goes on a fill of its
// background colour: a bit for each pixel the painter leaves in the text
// colour, none for the rest; also where lines overlap and where the rectangle
// cuts them.
TEST(TextOutTest, DigitLinesIntoAPlaneSetTheBitsOfTheInkOnTheBackground)
{
    std::mt19937 random(8);
    for (const QFont& font : digitFonts()) {
        const int pixelSize = font.pixelSize();
        const int height = QFontMetrics(font).height();
        for (const RectCase& row : RectCases) {
            SCOPED_TRACE(testing::Message()
                         << font.family().toStdString() << " " << pixelSize << " px, hinting "
                         << font.hintingPreference() << ", " << row.name);
            const QStringList lines = randomDigitLines(random);
            QImage background(16 * pixelSize + 70, 7 * height, QImage::Format_RGB32);
            // Filled with the background colour, not Untouched: a plane knows only two states, so
            // a place without text has to look the same as a gap within it.
            background.fill(Back);
            const PixelRect rect{row.inset, row.inset, background.width() - row.inset,
                                 background.height() - row.inset};
            const int lineHeight = height + row.extraLineHeight;
            // A clear bit is read back as Back and a set one as Ink.
            PlanePicture picture{{}, Back, Ink};
            picture.plane.reset(background.width(), background.height());
            // The result tells whether the text was taken; a refusal would leave the plane empty,
            // so the comparison is not worth making then.
            ASSERT_TRUE(drawTextLines(picture.plane, lines.join(QStringLiteral("\r\n")), rect, font,
                                      lineHeight));
            const QImage expected = test::reference::paintedLines(background, lines, rect, font,
                                                                  Ink, Back, lineHeight);
            EXPECT_TRUE(pixelsMatch(test::reference::pixelsOf(picture),
                                    [&](int x, int y) { return expected.pixel(x, y); }));
        }
    }
}

TEST(TextOutTest, OtherTextIsNotDrawnIntoAPlane)
{
    const QFont font = canvasFont({QStringLiteral("VL PGothic"), Ink, 12});
    BitPlane plane;
    plane.reset(100, 40);
    // The first line alone would be accepted. One other line refuses the whole text, so all lines
    // must be looked at before the first digit is stamped.
    EXPECT_FALSE(drawTextLines(plane, QStringLiteral("0123\r\nWg"), {0, 0, 100, 40}, font, 15));
    // Takes in every row at once, as the rows follow one another in memory, words() words each.
    EXPECT_TRUE(std::all_of(plane[0], plane[0] + plane.words() * plane.height(),
                            [](BitPlane::Word w) { return w == 0; }));
}

struct LineCase {
    const char* name;
    QString text;
};

// One text for the stamped digits and one for the painter, as both ways must place and cut lines
// alike.
const LineCase LineCases[] = {
    {"digits", QStringLiteral("8015")},
    {"other text", QStringLiteral("ゴシックWg8")},
};

// Each line is the line drawn alone at the top left corner, moved to the
// rectangle's left and its own top; what passes the rectangle's right edge is
// cut off, and nothing wraps onto the next line.
TEST(TextOutTest, LinesStartAtTheirOwnCellAndAreCutAtTheRight)
{
    const QFont font = canvasFont({QStringLiteral("VL PGothic"), Ink, 12});
    const int cellHeight = QFontMetrics(font).height();
    // The four rows between one cell and the next belong to no line and must stay untouched.
    const int lineHeight = cellHeight + 4;
    const int left = 4;
    const int top = 3;
    for (const LineCase& row : LineCases) {
        SCOPED_TRACE(row.name);
        QImage alone = blank(200, cellHeight);
        drawTextLines(alone, row.text, {0, 0, alone.width(), alone.height()}, font, Ink, Back,
                      lineHeight);
        // Half the advance, so that the edge cuts through every line; the image is high enough for
        // all three, so nothing is cut at the bottom.
        const int right = left + QFontMetrics(font).horizontalAdvance(row.text) / 2;
        QImage image = blank(200, top + 3 * lineHeight);
        drawTextLines(image, row.text + "\r\n" + row.text + "\r\n" + row.text,
                      {left, top, right, image.height()}, font, Ink, Back, lineHeight);
        EXPECT_TRUE(pixelsMatch(image, [&](int x, int y) {
            // With a 15-pixel cell, lines are 19 apart: y = 25 gives 22 % 19 = 3, row 3 of the
            // second line, and y = 38 gives 16, in the gap. Above top the remainder can be
            // negative, so y < top is tested before it is used as a row.
            const int cellY = (y - top) % lineHeight;
            if (y < top || cellY >= cellHeight || x < left || x >= right)
                return Untouched;
            return alone.pixel(x - left, cellY);
        }));
    }
}

// No antialiasing: only the text colour and an opaque background, which
// covers each line's cell from its left to its advance.
TEST(TextOutTest, DrawsTheTextColourOnTheBackgroundColourOnly)
{
    const QStringList lines = {QStringLiteral("0123456789"), QStringLiteral("ＭＳ Ｐゴシック 表示"),
                               QStringLiteral("Wg")};
    for (const int pixelSize : {11, 12, 13, 14, 15, 16}) {
        SCOPED_TRACE(testing::Message() << pixelSize << " px");
        // Asks for the Windows face by name, so the text also goes through the font substitution.
        const QFont font = canvasFont({JapaneseGothicFace, Ink, pixelSize});
        const QFontMetrics metrics(font);
        QImage image = blank(20 * pixelSize, 4 * metrics.height());
        drawTextLines(image, lines.join(QStringLiteral("\r\n")),
                      {1, 0, image.width(), image.height()}, font, Ink, Back, metrics.height());
        // Gives back the pixel's own colour where that colour is allowed, else one it does not
        // have, which makes the comparison fail there. Ink is allowed anywhere, also outside a
        // cell, so this settles the colours and the reach of the background, not the shapes of the
        // glyphs.
        EXPECT_TRUE(pixelsMatch(image, [&](int x, int y) {
            const int line = y / metrics.height();
            const bool inCell
                = line < lines.size() && x >= 1 && x < 1 + metrics.horizontalAdvance(lines[line]);
            const QRgb actual = image.pixel(x, y);
            if (actual == Ink || (inCell && actual == Back) || (!inCell && actual == Untouched))
                return actual;
            return inCell ? Back : Untouched;
        }));
    }
}

} // namespace
} // namespace korvel
