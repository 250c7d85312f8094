/*
 * Switches the digit preview on in the main window and checks the picture, the text that was drawn
 * and what a copy puts on the clipboard. The tests size and paint the image through Probe, then
 * compare the picture's size, its black areas and the white holes inside digits with what the text
 * calls for. A cell is 10 pixels wide, with one column more in the picture, and a row of text is
 * its digits and a two character line break, hence 1001 pixels and 102 characters for 100 cells.
 * The last test builds its own windows and compares whole images.
 */
#include "model/DigitText.h"
#include "platform/Clipboard.h"
#include "platform/Colors.h"
#include "platform/PushButton.h"
#include "platform/ScrollBox.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "raster/CanvasFont.h"
#include "raster/FloodFill.h"
#include "raster/Fonts.h"
#include "raster/TextOut.h"
#include "tests/support/Digits.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/WhiteRegions.h"
#include "tests/support/WindowFixture.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

QRgb black(int, int)
{
    return clBlack;
}

using test::holesOf;
using test::whiteRegions;

class PreviewTest : public test::WindowFixture {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns only from that function; the wrapper stops
        // this one too.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        replaceClipboard(&recorder);
    }

    void togglePreview() { QTest::mouseClick(window.sbPreview, Qt::LeftButton); }

    int lineHeight() const
    {
        // Measured each time, as the default pixel size depends on the locale and the line height
        // with it.
        QFont font(JapaneseGothicFace);
        font.setPixelSize(defaultFontPixelSize());
        return QFontMetrics(font).height();
    }

    test::RecordingClipboard recorder;
};

TEST_F(PreviewTest, EmptyImageIsAllBlackAndSoIsClearWhileShown)
{
    Probe::setImageSize(window, 100, 100);
    togglePreview();
    ASSERT_TRUE(window.sbPreview->Down());
    EXPECT_EQ(Probe::picture(window).size(), QSize(1001, lineHeight() * 100));
    EXPECT_TRUE(test::pixelsMatch(Probe::picture(window), black));

    // Digits with holes must be shown before Clear, or an all black picture afterwards would prove
    // nothing.
    togglePreview();
    paint({{ia8, ia0, iaRandom}});
    togglePreview();
    Probe::markPicture(window);
    const std::string text
        = textDrawnBy([&] { QTest::mouseClick(window.btnClear, Qt::LeftButton); });
    EXPECT_EQ(text.size(), 100u * 102u);
    EXPECT_TRUE(test::pixelsMatch(Probe::picture(window), black));
}

TEST_F(PreviewTest, EightsKeepTwoHolesEachOneLineOfDigitsPerRow)
{
    Probe::setImageSize(window, 10, 3);
    paint(test::filledRows(10, 3, ia8));
    togglePreview();
    const int lh = lineHeight();
    const QImage& picture = Probe::picture(window);
    ASSERT_EQ(picture.size(), QSize(101, 3 * lh));
    std::vector<int> perLine(3);
    for (const QRect& r : whiteRegions(picture)) {
        const int line = r.top() / lh;
        // bottom() is the last row inside the rectangle, so a hole that ends on a line's last
        // pixel row still divides to that line.
        ASSERT_EQ(r.bottom() / lh, line) << "a hole spans two lines";
        ++perLine[line];
    }
    EXPECT_EQ(perLine, std::vector<int>(3, 10 * holesOf('8')));
}

TEST_F(PreviewTest, HolesSitUnderTheirDigitsAndSolidDigitsLeaveNone)
{
    Probe::setImageSize(window, 12, 2);
    paint({{ia0, iaNone, ia4, iaNone, iaNone, ia6, ia8, iaNone, ia9, iaRandom, iaNone, ia0},
           {iaNone, iaRandom, iaNone, ia8, iaNone, iaNone, iaNone, iaNone, ia9, iaNone, ia4,
            iaNone}});
    const std::string text = textDrawnBy([&] { togglePreview(); });
    const int lh = lineHeight();
    // The canvas's own font, hinted as it draws: other hinting moves the digits
    // at some sizes (12 px under a Japanese locale).
    const QFontMetrics metrics(
        canvasFont({JapaneseGothicFace, 0xFF000000, defaultFontPixelSize()}));

    std::vector<std::vector<int>> found(2, std::vector<int>(12));
    for (const QRect& r : whiteRegions(Probe::picture(window))) {
        const int line = r.top() / lh;
        // A row takes 14 characters, 12 digits and the line break, so the second row starts at
        // index 14.
        const std::string row = text.substr(static_cast<std::size_t>(line) * 14, 12);
        // The text starts at x = 1. The loop looks for the one digit whose span holds the whole
        // region.
        int left = 1;
        int digit = 0;
        while (digit < 12) {
            // The advance of the whole text up to this digit, so rounding does not add up from
            // digit to digit. right is the first pixel past the digit and r.right() the region's
            // last, hence the strict comparison.
            const int right
                = 1 + metrics.horizontalAdvance(QString::fromLatin1(row.substr(0, digit + 1)));
            if (r.left() >= left && r.right() < right)
                break;
            left = right;
            ++digit;
        }
        ASSERT_LT(digit, 12) << "white region at (" << r.x() << ", " << r.y()
                             << ") under no single digit";
        ++found[line][digit];
    }
    for (int line = 0; line < 2; ++line) {
        for (int x = 0; x < 12; ++x) {
            const char digit = text[line * 14 + x];
            EXPECT_EQ(found[line][x], holesOf(digit))
                << "digit " << digit << " at cell (" << x << ", " << line << ")";
        }
    }
}

TEST_F(PreviewTest, LeftColumnIsBlackAndTheBitmapFollowsTheLineHeight)
{
    paint({{ia0, ia0, ia0}, {ia8, ia8, ia8}});
    togglePreview();
    const QImage& picture = Probe::picture(window);
    EXPECT_EQ(picture.size(), QSize(501, lineHeight() * 8));
    EXPECT_EQ(window.imgSrc->size(), picture.size());
    EXPECT_TRUE(test::pixelsMatch(picture, black, QRect(0, 0, 1, picture.height())));
}

// A size typed while the preview is shown keeps the line height it was switched
// on with, so the new last row of digits is in view too.
TEST_F(PreviewTest, SizeChangeWhileShownKeepsEveryRowInView)
{
    paint(test::filledRows(50, 8, ia8));
    togglePreview();
    window.seHeight->lineEdit()->setFocus();
    // Selected, so the 9 replaces the 8 in one change instead of standing beside it.
    window.seHeight->lineEdit()->selectAll();
    const std::string nine
        = textDrawnBy([&] { QTest::keyClick(window.seHeight->lineEdit(), Qt::Key_9); });
    EXPECT_EQ(nine.size(), 9u * 52u);
    const int lh = lineHeight();
    const QImage& picture = Probe::picture(window);
    ASSERT_EQ(picture.size(), QSize(501, 9 * lh));
    std::vector<int> perLine(9);
    for (const QRect& r : whiteRegions(picture))
        ++perLine[r.top() / lh];
    EXPECT_EQ(perLine, (std::vector<int>{100, 100, 100, 100, 100, 100, 100, 100, 0}))
        << "the eights of rows 0 to 7 keep two holes each; row 8 is empty";
}

TEST_F(PreviewTest, HeightZeroWhileShownKeepsTheControlAndComesBack)
{
    togglePreview();
    const QSize shown = window.imgSrc->size();
    Probe::setImageSize(window, 50, 0);
    // No rows make a bitmap 501 wide and 0 high, while the control keeps its last size until there
    // are rows again.
    EXPECT_EQ(Probe::bitmapSize(window), QSize(501, 0));
    EXPECT_EQ(window.imgSrc->size(), shown);
    Probe::setImageSize(window, 50, 3);
    EXPECT_EQ(Probe::picture(window).size(), QSize(501, 3 * lineHeight()));
    EXPECT_EQ(window.imgSrc->size(), QSize(501, 3 * lineHeight()));
}

TEST_F(PreviewTest, SameSizeRetypedWhileShownDrawsTheTextOnceMore)
{
    togglePreview();
    // Reads as 8 too, so going back to 8 changes the text but not the size. The 416 characters
    // below, 8 rows of 52, are one drawing's worth.
    window.seHeight->setText(QStringLiteral("08"));
    const std::string text = textDrawnBy([&] { window.seHeight->setText(QStringLiteral("8")); });
    EXPECT_EQ(text.size(), 8u * 52u);
    EXPECT_EQ(Probe::picture(window).height(), 8 * lineHeight());
}

TEST_F(PreviewTest, OneCellImageDrawsOneThenTheCopyYieldsTwo)
{
    Probe::setImageSize(window, 1, 1);
    const std::string shown = textDrawnBy([&] { togglePreview(); });
    EXPECT_EQ(shown, "1\r\n");
    EXPECT_TRUE(test::pixelsMatch(Probe::picture(window), black));

    // The copy makes a text of its own instead of reusing the one on screen, so its digit is 2 and
    // not 1.
    QTest::mouseClick(window.btnCopy, Qt::LeftButton);
    ASSERT_EQ(recorder.copies, 1);
    EXPECT_TRUE(recorder.last.startsWith(QStringLiteral("2\r\n\r\n")));
}

TEST_F(PreviewTest, OnOffOnDrawsNewDigitsWithTheHoleDigitsInPlace)
{
    paint({{ia0, iaRandom, iaNone, ia8}, {iaRandom, iaNone, ia9, iaRandom}});
    Probe::markPicture(window);
    // Taken after the mark, so its top left pixel holds the mark. With the preview off again only
    // that pixel may differ, back in the grid line's colour, which shows that the grid was
    // redrawn.
    const QImage grid = Probe::picture(window).copy();
    const std::string first = textDrawnBy([&] { togglePreview(); });

    togglePreview();
    EXPECT_FALSE(window.sbPreview->Down());
    EXPECT_EQ(Probe::picture(window).size(), QSize(501, 81));
    EXPECT_TRUE(test::pixelsMatch(Probe::picture(window), [&](int x, int y) {
        return x == 0 && y == 0 ? test::GridLineColor : grid.pixel(x, y);
    }));

    const std::string second = textDrawnBy([&] { togglePreview(); });
    // Cells without a fixed digit may get another one, but a digit with a hole gives way only to
    // one with a hole, and a solid one to a solid one.
    EXPECT_NE(first, second);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(holesOf(first[i]) > 0, holesOf(second[i]) > 0) << "at " << i;
    EXPECT_EQ(first.substr(0, 1), "0");
    EXPECT_EQ(second.substr(0, 1), "0");
}

TEST_F(PreviewTest, UncoveringAndScrollingDrawNothing)
{
    Probe::setImageSize(window, 100, 100);
    togglePreview();
    // New digits come from the random state, so an unchanged state means that no text was made.
    const std::uint32_t state = RandomState;
    Probe::markPicture(window);
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.ScrollBox1->verticalScrollBar()->setValue(300);
    // setValue stays within the bar's range; without this check a picture that cannot scroll would
    // pass unmoved.
    ASSERT_EQ(window.ScrollBox1->verticalScrollBar()->value(), 300) << "the picture did not scroll";
    window.imgSrc->repaint();
    // Runs the paint events still queued, so a late redraw would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(RandomState, state);
    EXPECT_FALSE(Probe::repaintedSinceMark(window));
}

// The preview of random pictures is pixel for pixel what the general steps give
// on a plain image for the same text: a white fill, the text from x = 1 on
// white, a black fill from the top left corner. At both preview sizes: 11 px,
// and 12 px on a Japanese system.
TEST(PreviewPixelsTest, RandomPicturesAreTheGeneralStepsPixels)
{
    struct Row {
        int side;
        const char* locale;
    };
    const Row rows[]
        = {{1, "C.UTF-8"},     {10, "C.UTF-8"},     {100, "C.UTF-8"},     {300, "C.UTF-8"},
           {1, "ja_JP.UTF-8"}, {10, "ja_JP.UTF-8"}, {100, "ja_JP.UTF-8"}, {300, "ja_JP.UTF-8"}};
    const test::ScopedEnvironment locale("LC_ALL");
    // The fixed seed gives the same pictures in each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (const Row& row : rows) {
        // Has to come before the font size is read and the window is built, as the size follows
        // the locale.
        locale.set(row.locale);
        const int pixelSize = defaultFontPixelSize();
        SCOPED_TRACE(testing::Message()
                     << row.side << " x " << row.side << " at " << pixelSize << " px");
        TfrmKorvel window;
        Probe::setImageSize(window, row.side, row.side);
        for (int x = 0; x < row.side; ++x)
            for (int y = 0; y < row.side; ++y)
                Probe::storeAttr(window, x, y, static_cast<TImageAttr>(random() % 7));
        const std::string text = test::textDrawnBy(window, [&] { window.sbPreview->click(); });

        const QImage& picture = Probe::picture(window);
        QImage expected(picture.size(), QImage::Format_RGB32);
        expected.fill(clWhite);
        const QFont font = canvasFont({JapaneseGothicFace, clBlack, pixelSize});
        drawTextLines(expected, QString::fromLatin1(text),
                      {1, 0, expected.width(), expected.height()}, font, clBlack, clWhite,
                      QFontMetrics(font, &expected).height());
        // The corner lies left of the text, so the fill starts on the background; the white shut
        // in by digits stays.
        floodFill(expected, QPoint(0, 0), clBlack, clBlack);
        // Whole images are compared first; the slower check by pixel runs only on a difference, to
        // tell where it is.
        if (picture != expected) {
            EXPECT_TRUE(
                test::pixelsMatch(picture, [&](int x, int y) { return expected.pixel(x, y); }));
        }
    }
}

} // namespace
} // namespace korvel
