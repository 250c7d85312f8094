/*
 * Checks the main window as a user meets it: its starting state, layout, focus order, drawn grid,
 * clear button and error box. Most tests change cells or sizes through the probe or by clicks,
 * then compare the stored picture pixel by pixel with an expected view built from the cell data.
 * The probe can also mark the picture, so that a test can tell a repaint from none even when the
 * pixels would be equal. The last test needs no window and checks how an error text is completed
 * for its box.
 */
#include "base/Exception.h"
#include "model/DigitText.h"
#include "platform/Application.h"
#include "platform/Bevel.h"
#include "platform/Colors.h"
#include "platform/ExceptionDisplay.h"
#include "platform/Panel.h"
#include "platform/PushButton.h"
#include "platform/ScrollBox.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// Expected colour for each position, in the form pixelsMatch asks for; used where the grid has no
// cells and so no lines either.
QRgb white(int, int)
{
    return clWhite;
}

using WindowTest = test::WindowFixture;

TEST_F(WindowTest, StartsWithAnEmptyFiftyByEightGrid)
{
    // The focus check below needs an active window, since Qt reports no focus widget for an
    // inactive one.
    activate();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("コルベルジェネレータ"));
    EXPECT_EQ(Application::title(), QStringLiteral("コルベルジェネレータ"));
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("50"));
    EXPECT_EQ(window.seHeight->text(), QStringLiteral("8"));
    EXPECT_EQ(Probe::width(window), 50);
    EXPECT_EQ(Probe::height(window), 8);
    // Checked before the loop, which would pass without looking at anything if there were no
    // columns.
    ASSERT_EQ(Probe::data(window).size(), 50u);
    for (const TImageColumn& column : Probe::data(window))
        EXPECT_EQ(column, TImageColumn(8, iaNone));
    // Each cell takes 10 pixels including its left or top line, and one more line closes the grid:
    // 50 * 10 + 1 = 501 and 8 * 10 + 1 = 81.
    EXPECT_EQ(Probe::picture(window).size(), QSize(501, 81));
    EXPECT_EQ(window.imgSrc->size(), QSize(501, 81));
    EXPECT_EQ(window.pnCurrent->caption(), QStringLiteral("R"));
    EXPECT_EQ(window.pnCurrent->color(), test::looksOf(iaRandom).color);
    EXPECT_EQ(window.pnCurrent->fontColor(), test::looksOf(iaRandom).captionColor);
    EXPECT_EQ(Probe::currentAttr(window), iaRandom);
    EXPECT_FALSE(window.sbPreview->Down());
    EXPECT_EQ(QApplication::focusWidget(), window.btnClear);
    EXPECT_EQ(RandomState, 0u) << "starting the window must draw no digit";
    EXPECT_TRUE(test::pixelsMatch(Probe::picture(window), gridView()));
}

TEST_F(WindowTest, TheInputControlsAndThePictureTakeTheFocusInTabOrder)
{
    activate();
    const std::array<QWidget*, 5> order
        = {window.btnClear, window.btnCopy, window.seWidth->lineEdit(), window.seHeight->lineEdit(),
           window.imgSrc};
    // The focus starts on order[0], so one tab leads to order[1]. The fifth gives 5 % 5 = 0 and
    // must come round to btnClear again. Each key goes to whichever widget has the focus by then,
    // so one wrong stop also shifts those after it.
    for (std::size_t i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i % order.size()]) << "after " << i << " tabs";
    }
}

TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThem)
{
    // geometry() counts from the parent's corner, so the controls' y of 8 is measured inside the
    // panel and not in the window.
    struct Place {
        const char* name;
        QWidget* control;
        QRect geometry;
    };
    const Place places[] = {
        {"pnCurrent", window.pnCurrent, {8, 8, 25, 25}},
        {"Bevel1", window.Bevel1, {39, 8, 13, 25}},
        {"pnNumber0", window.pnNumber0, {48, 8, 25, 25}},
        {"pnNumber4", window.pnNumber4, {80, 8, 25, 25}},
        {"pnNumber6", window.pnNumber6, {112, 8, 25, 25}},
        {"pnNumber8", window.pnNumber8, {144, 8, 25, 25}},
        {"pnNumber9", window.pnNumber9, {176, 8, 25, 25}},
        {"pnRandom", window.pnRandom, {208, 8, 25, 25}},
        {"seWidth", window.seWidth, {236, 10, 41, 21}},
        {"seHeight", window.seHeight, {280, 10, 41, 21}},
        {"btnClear", window.btnClear, {324, 8, 65, 25}},
        {"btnCopy", window.btnCopy, {392, 8, 65, 25}},
        {"sbPreview", window.sbPreview, {460, 8, 65, 25}},
    };
    EXPECT_EQ(window.size(), QSize(532, 257));
    // The panel takes the lower 42 pixels and the scroll box the other 215, which together make
    // the window's height of 257.
    EXPECT_EQ(window.Panel1->geometry(), QRect(0, 215, 532, 42));
    EXPECT_EQ(window.ScrollBox1->geometry(), QRect(0, 0, 532, 215));
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        EXPECT_EQ(place.control->geometry(), place.geometry);
    }

    // A narrow window keeps the places and the dock; it only cuts off the right.
    window.resize(200, 300);
    // Lets pending resize events and the docking run before the geometry is read. At height 300
    // the panel's top is 300 - 42 = 258, while btnCopy stays at x 392, beyond the visible 200.
    QApplication::processEvents();
    EXPECT_EQ(window.Panel1->geometry(), QRect(0, 258, 200, 42));
    EXPECT_EQ(window.btnCopy->geometry(), QRect(392, 8, 65, 25));
}

// Docked, the panel keeps its height at the bottom of any window tall enough to
// hold it; the scroll box gives up its height first, down to nothing.
TEST_F(WindowTest, DockedPanelKeepsItsHeightInAShortWindow)
{
    // The scroll box is left with 41, 8 and 0 pixels, and the last height returns to the start, to
    // show that nothing stays squeezed.
    for (int height : {83, 50, 42, 257}) {
        SCOPED_TRACE(testing::Message() << "client height " << height);
        window.resize(532, height);
        QApplication::processEvents();
        EXPECT_EQ(window.size(), QSize(532, height)) << "the window must keep no minimum size";
        EXPECT_EQ(window.Panel1->geometry(), QRect(0, height - 42, 532, 42));
        EXPECT_EQ(window.ScrollBox1->geometry(), QRect(0, 0, 532, height - 42));
    }
    // A Qt layout would by default give a top-level window a minimum size, and the short heights
    // above would then be refused.
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));
}

// One grid to draw. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores. paint may be null for a grid left empty, and picture is each
// side times 10 plus 1.
struct GridRow {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::function<void(TfrmKorvel&)> paint;
    QSize picture;
};

// GoogleTest finds this by the argument's type and prints the row's name in messages instead of
// its raw bytes.
void PrintTo(const GridRow& row, std::ostream* os)
{
    *os << row.name;
}

class GridViewTest : public WindowTest, public testing::WithParamInterface<GridRow> { };

TEST_P(GridViewTest, DrawsEveryCellInItsColourInsideGreyLines)
{
    const GridRow& row = GetParam();
    Probe::setImageSize(window, row.width, row.height);
    // Calling an empty std::function throws, so rows without a paint step are skipped here.
    if (row.paint)
        row.paint(window);
    const QImage& picture = Probe::picture(window);
    ASSERT_EQ(picture.size(), row.picture);
    EXPECT_EQ(window.imgSrc->size(), row.picture);
    // A grid without columns or rows still has a picture one pixel wide or high, since 0 * 10 + 1
    // = 1, but it stays white and gets no grey line.
    if (row.width == 0 || row.height == 0)
        EXPECT_TRUE(test::pixelsMatch(picture, white));
    else
        EXPECT_TRUE(test::pixelsMatch(picture, gridView()));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GridViewTest,
    testing::Values(
        GridRow{"start", 50, 8, nullptr, {501, 81}},
        GridRow{
            "cell_2_1_ia0", 50, 8, [](TfrmKorvel& w) { Probe::setAttr(w, 2, 1, ia0); }, {501, 81}},
        GridRow{"every_attribute",
                7,
                1,
                [](TfrmKorvel& w) {
                    // One column for each attribute value from 0 to 6.
                    for (int a = 0; a < 7; ++a)
                        Probe::setAttr(w, a, 0, static_cast<TImageAttr>(a));
                },
                {71, 11}},
        GridRow{"one_cell", 1, 1, nullptr, {11, 11}},
        GridRow{"largest_steady",
                100,
                100,
                [](TfrmKorvel& w) {
                    // 37 and 100 share no divisor, so each column gets its cell in a different
                    // row: 0, 37, 74, 11 and so on. The values run from 1 to 6 and leave out 0.
                    for (int i = 0; i < 100; ++i)
                        Probe::setAttr(w, i, (i * 37) % 100, static_cast<TImageAttr>(1 + i % 6));
                },
                {1001, 1001}},
        GridRow{"no_columns", 0, 8, nullptr, {1, 81}}, GridRow{"no_rows", 8, 0, nullptr, {81, 1}}),
    [](const testing::TestParamInfo<GridRow>& row) { return std::string(row.param.name); });

// Random pictures, each repainted once as they stand, up to sizes past the
// size fields' range: the canvas leaves out the fill under the cells and the
// rows neighbours share, which must change no pixel.
TEST_F(WindowTest, RandomPicturesAreEveryCellInItsColourInsideGreyLines)
{
    // A fixed seed gives the same pictures on every run, and the standard fixes this generator's
    // numbers. Its output is reduced with % 7 directly, because the results of the standard
    // distributions may differ between libraries.
    std::mt19937 random(3);
    for (const int side : {1, 10, 100, 300}) {
        SCOPED_TRACE(testing::Message() << side << " x " << side);
        Probe::setImageSize(window, side, side);
        // storeAttr sets the cells without drawing. Going through setAttr would repaint the
        // picture for each cell, 90,000 times at side 300.
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                Probe::storeAttr(window, x, y, static_cast<TImageAttr>(random() % 7));
        Probe::drawImage(window);
        EXPECT_TRUE(
            test::pixelsMatch(Probe::picture(window), test::gridViewOf(Probe::data(window))));
    }
}

TEST_F(WindowTest, CellTwoOneIsFuchsiaInsideAGreyFrame)
{
    // Cell (2, 1) has its left line at x 20 and its top line at y 10. The 9 x 9 inside runs from
    // (21, 11) to (29, 19), and the neighbours' lines at x 30 and y 20 close the frame.
    Probe::setAttr(window, 2, 1, ia0);
    const QImage& picture = Probe::picture(window);
    const auto gray = [](int, int) { return test::GridLineColor; };
    const auto fuchsia = [](int, int) { return test::looksOf(ia0).color; };
    EXPECT_TRUE(test::pixelsMatch(picture, fuchsia, QRect(21, 11, 9, 9)));
    EXPECT_TRUE(test::pixelsMatch(picture, gray, QRect(20, 10, 1, 11)));
    EXPECT_TRUE(test::pixelsMatch(picture, gray, QRect(30, 10, 1, 11)));
    EXPECT_TRUE(test::pixelsMatch(picture, gray, QRect(20, 10, 11, 1)));
    EXPECT_TRUE(test::pixelsMatch(picture, gray, QRect(20, 20, 11, 1)));
}

TEST_F(WindowTest, SettingACellRepaintsEvenWhenItKeepsItsValue)
{
    Probe::markPicture(window);
    // A new grid already holds iaNone here, so the call changes no data, and only the mark can
    // show that it drew.
    Probe::setAttr(window, 0, 0, iaNone);
    EXPECT_TRUE(Probe::repaintedSinceMark(window));
}

TEST_F(WindowTest, RefusedSizeLeavesEverythingAsItWas)
{
    // A cell with a value shows whether a refused size has cleared or rebuilt the data on its way
    // out.
    Probe::setAttr(window, 4, 4, ia6);
    // Negative and too large values are tried on either side. The largest 32-bit number would
    // overflow in any 32-bit count of pixels, so it has to be refused before such a sum. The calls
    // return normally: an exception would fail the test.
    for (const auto& [w, h] :
         {std::pair{-1, 8}, std::pair{50, -3}, std::pair{1001, 8}, std::pair{50, 2147483647}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        Probe::markPicture(window);
        Probe::setImageSize(window, w, h);
        EXPECT_EQ(Probe::width(window), 50);
        EXPECT_EQ(Probe::height(window), 8);
        EXPECT_EQ(Probe::getAttr(window, 4, 4), ia6);
        EXPECT_EQ(Probe::picture(window).size(), QSize(501, 81));
        EXPECT_FALSE(Probe::repaintedSinceMark(window));
    }
}

TEST_F(WindowTest, ClearEmptiesEveryCellAndKeepsEverythingElse)
{
    // One cell inside and the last corner, (49, 7), so that a loop ending one short would be seen.
    Probe::setAttr(window, 3, 2, ia8);
    Probe::setAttr(window, 49, 7, iaRandom);
    QTest::mouseClick(window.pnNumber6, Qt::LeftButton);
    Probe::markPicture(window);

    QTest::mouseClick(window.btnClear, Qt::LeftButton);

    for (const TImageColumn& column : Probe::data(window))
        EXPECT_EQ(column, TImageColumn(8, iaNone));
    EXPECT_TRUE(Probe::repaintedSinceMark(window));
    EXPECT_TRUE(test::pixelsMatch(Probe::picture(window), gridView()));
    EXPECT_EQ(Probe::width(window), 50);
    EXPECT_EQ(Probe::currentAttr(window), ia6);
    EXPECT_EQ(window.pnCurrent->caption(), QStringLiteral("6"));
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("50"));
    EXPECT_FALSE(window.sbPreview->Down());
    // The seed is unchanged, so clearing has drawn no random digit even though a random cell was
    // among those emptied.
    EXPECT_EQ(RandomState, 0u);
}

TEST_F(WindowTest, ClearButtonAnswersSpaceAndEnter)
{
    activate();
    for (const auto& [name, key] :
         {std::pair{"space", Qt::Key_Space}, std::pair{"return", Qt::Key_Return},
          std::pair{"enter", Qt::Key_Enter}}) {
        SCOPED_TRACE(name);
        // The cell is set again for each key, since the press before has emptied it. Return and
        // the keypad's Enter are separate key codes in Qt, and both have to work.
        Probe::setAttr(window, 1, 1, ia4);
        QTest::keyClick(window.btnClear, key);
        EXPECT_EQ(Probe::getAttr(window, 1, 1), iaNone);
    }
}

// The screen shows the stored bitmap: a pixel no drawing of the window makes
// is still there after the window is uncovered.
TEST_F(WindowTest, UncoveringTheWindowDrawsNothingNew)
{
    constexpr QRgb Mark = 0xFF123456;
    Canvas& canvas = window.imgSrc->bitmap().canvas();
    // Written straight into the bitmap, at a corner where the grid has a line, so any new drawing
    // of the grid would cover it. The picture is marked only afterwards, or this fill would itself
    // count as a repaint.
    canvas.setBrushColor(Mark);
    canvas.fillRect({0, 0, 1, 1});
    Probe::markPicture(window);
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Forces a paint event at once, so the checks don't depend on when the system sends one.
    window.imgSrc->repaint();
    EXPECT_FALSE(Probe::repaintedSinceMark(window));
    EXPECT_EQ(window.imgSrc->grab().toImage().pixel(0, 0), Mark);
}

TEST_F(WindowTest, RaisingHandlerShowsTheErrorBoxAndTheWindowGoesOn)
{
    activate();
    // The column equals the width, 50, the first one past the end, so getAttr raises its range
    // error inside the click handler.
    bindHandler(window.btnCopy, &PushButton::clicked, &window,
                [this] { Probe::getAttr(window, Probe::width(window), 0); });
    // Must exist before the click, because the box comes up while the click is being handled.
    test::MessageBoxWatcher watcher;

    QTest::mouseClick(window.btnCopy, Qt::LeftButton);

    // Fatal on a mismatch, as the next line reads the first box.
    ASSERT_EQ(watcher.seen(), 1);
    EXPECT_TRUE(test::isErrorBox(watcher.boxes()[0], "Range error [X=50, Y=0]."));

    // The next click, key and repaint are handled as before.
    QTest::mouseClick(window.pnNumber9, Qt::LeftButton);
    EXPECT_EQ(Probe::currentAttr(window), ia9);
    Probe::setAttr(window, 0, 0, ia9);
    window.btnClear->setFocus();
    QTest::keyClick(window.btnClear, Qt::Key_Space);
    EXPECT_EQ(Probe::getAttr(window, 0, 0), iaNone);
    EXPECT_TRUE(test::pixelsMatch(window.imgSrc->grab().toImage(), gridView()));
}

TEST(ExceptionDisplayText, AddsAFullStopAfterACharacterAboveIt)
{
    struct Row {
        const char* name;
        QString message;
        QString shown;
    };
    // The rule compares the last character with the full stop, code 0x2E. The slash, 0x2F, is just
    // above it and gets a stop added; the hyphen, 0x2D, is just below and gets none. A text that
    // ends in a full stop isn't given a second one, and an empty text stays empty.
    const Row rows[] = {
        {"empty", QString(), QString()},
        {"bracket", QStringLiteral("Range error [X=-1, Y=0]"),
         QStringLiteral("Range error [X=-1, Y=0].")},
        {"japanese", QStringLiteral("クリップボードを開くことができません"),
         QStringLiteral("クリップボードを開くことができません.")},
        {"full_stop", QStringLiteral("done."), QStringLiteral("done.")},
        {"below_full_stop", QStringLiteral("a-"), QStringLiteral("a-")},
        {"slash", QStringLiteral("a/"), QStringLiteral("a/.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExceptionDisplay::boxText(row.message), row.shown);
    }
}

} // namespace
} // namespace korvel
