/*
 * Drives the whole window with synthetic keys and mouse events and checks what comes of them: the
 * chosen digit, the painted cells, the preview button, the clipboard, the tips and the scroll
 * position. The fixture activates the window and puts a recording clipboard in its place before a
 * test begins, so a copy shows up as a count. Probe reads and sets state directly, while painted()
 * gives the painted cells as a set to compare. Where a test runs through a table, its rows share
 * one window, and what one row leaves behind is there for the next.
 */
#include "platform/AutoScroll.h"
#include "platform/Panel.h"
#include "platform/PushButton.h"
#include "platform/ScrollBox.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/WindowFixture.h"

#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;
using test::Cells;

class Keys : public test::WindowFixture {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves only the function it stands in; the wrapper is what ends this
        // set-up too when the base one fails.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(activate());
        replaceClipboard(&copies);
    }

    // The middle of cell (x, y) in the window's coordinates, because the mouse events go to the
    // window's handle and not to the picture.
    QPoint at(int x, int y) const { return window.imgSrc->mapTo(&window, test::cellCentre(x, y)); }

    // Part of the fixture, so the count begins anew with each test. Setting refuses makes the
    // copies after it fail.
    test::RecordingClipboard copies;
};

// Outside the size fields the keys stand for the controls, with the focus on a
// button as on the picture; inside a field they are the field's own.
TEST_F(Keys, KeysActAsTheControlsOutsideAField)
{
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TImageAttr attr;
        const char* shown;
    };
    // Neighbouring rows expect different digits, so a key that did nothing would leave the digit
    // of the row before and fail. Keypad 0 between the two rows for R gives Shift+R something to
    // change, and the 0 at the top does the same when the second focus widget starts after R.
    const Row palette[] = {
        {"0", Qt::Key_0, {}, ia0, "0"},
        {"keypad 4", Qt::Key_4, Qt::KeypadModifier, ia4, "4"},
        {"6", Qt::Key_6, {}, ia6, "6"},
        {"keypad 8", Qt::Key_8, Qt::KeypadModifier, ia8, "8"},
        {"9", Qt::Key_9, {}, ia9, "9"},
        {"r", Qt::Key_R, {}, iaRandom, "R"},
        {"keypad 0", Qt::Key_0, Qt::KeypadModifier, ia0, "0"},
        {"R", Qt::Key_R, Qt::ShiftModifier, iaRandom, "R"},
    };
    for (QWidget* focus :
         {static_cast<QWidget*>(window.btnClear), static_cast<QWidget*>(window.imgSrc)}) {
        SCOPED_TRACE(focus == window.imgSrc ? "on the picture" : "on a button");
        for (const Row& row : palette) {
            SCOPED_TRACE(row.name);
            focus->setFocus();
            press(row.key, row.modifiers);
            EXPECT_EQ(Probe::currentAttr(window), row.attr);
            EXPECT_EQ(window.pnCurrent->caption().toStdString(), row.shown);
        }

        focus->setFocus();
        // P toggles whether or not Shift is held: the first press puts the button down, the second
        // lets it up again, so the next focus widget starts with the preview off.
        press(Qt::Key_P);
        EXPECT_TRUE(window.sbPreview->Down()) << "p";
        press(Qt::Key_P, Qt::ShiftModifier);
        EXPECT_FALSE(window.sbPreview->Down()) << "P";
        // The count runs on over both focus widgets, hence the comparison with the value just
        // before the key.
        const int copied = copies.copies;
        press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(copies.copies, copied + 1) << "Ctrl+C";
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }
}

TEST_F(Keys, InASizeFieldTheKeysAreTheFields)
{
    // With 6 chosen first, a 4 or an R that got past the field would show as a changed attribute.
    // The digit the window starts with is the random one, which would hide a stray R.
    QTest::mouseClick(window.pnNumber6, Qt::LeftButton);
    QLineEdit* edit = window.seWidth->lineEdit();
    edit->setFocus();
    edit->selectAll();
    press(Qt::Key_C, Qt::ControlModifier);
    // The field's own copy goes to the system clipboard and not through the recording one, so the
    // count stays at 0 while the text arrives there.
    EXPECT_EQ(copies.copies, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("50")) << "the field copied";
    // Moving the cursor behind 50 also drops the selection, so the 4 is added and not put in place
    // of the text: 50 becomes 504. The letters are swallowed by the field without changing it.
    edit->setCursorPosition(2);
    press(Qt::Key_4, Qt::KeypadModifier);
    press(Qt::Key_R);
    press(Qt::Key_P);
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("504"));
    EXPECT_EQ(Probe::currentAttr(window), ia6);
    EXPECT_FALSE(window.sbPreview->Down());
}

// A held key acts once, however often the keyboard repeats it.
TEST_F(Keys, AHeldKeyActsOnce)
{
    window.btnClear->setFocus();
    QWindow* handle = window.windowHandle();
    // The last argument marks a repeat. One press and three repeats make four, an even number: a
    // key acting on each of them would toggle the preview back up, while one acting once leaves it
    // down. With an odd total both would end the same.
    QTest::simulateEvent(handle, true, Qt::Key_P, {}, QStringLiteral("p"), false);
    for (int i = 0; i < 3; ++i)
        QTest::simulateEvent(handle, true, Qt::Key_P, {}, QStringLiteral("p"), true);
    QTest::simulateEvent(handle, false, Qt::Key_P, {}, QStringLiteral("p"), false);
    EXPECT_TRUE(window.sbPreview->Down());
}

TEST_F(Keys, NotDuringAStroke)
{
    QWindow* handle = window.windowHandle();
    // Press and release are sent apart so that the keys arrive while the button is held. No digit
    // was chosen before, so iaRandom at the end is the one the window started with.
    QTest::mousePress(handle, Qt::LeftButton, {}, at(1, 1));
    press(Qt::Key_8);
    press(Qt::Key_P);
    press(Qt::Key_C, Qt::ControlModifier);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(1, 1));
    EXPECT_EQ(Probe::currentAttr(window), iaRandom);
    EXPECT_FALSE(window.sbPreview->Down());
    EXPECT_EQ(copies.copies, 0);
}

// Shift with a press draws the line from the last cell the stroke before set.
TEST_F(Keys, ShiftClickDrawsAStraightLine)
{
    QWindow* handle = window.windowHandle();
    const auto click = [&](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
        QTest::mousePress(handle, button, modifiers, at(x, y));
        QTest::mouseRelease(handle, button, modifiers, at(x, y));
    };
    struct Row {
        const char* name;
        std::function<void()> before;
        // All the cells painted after the Shift click at (5, 4), not just the new ones. From (2,
        // 1) the line is a plain diagonal: (2, 1), (3, 2), (4, 3), (5, 4).
        Cells afterShiftClick;
    };
    const auto paintedFirst = [&] { click(Qt::LeftButton, {}, 2, 1); };
    const Row rows[] = {
        {"after a stroke", paintedFirst, {{2, 1}, {3, 2}, {4, 3}, {5, 4}}},
        {"without a stroke before", [] {}, {{5, 4}}},
        {"after Clear",
         [&] {
             paintedFirst();
             QTest::mouseClick(window.btnClear, Qt::LeftButton);
         },
         {{5, 4}}},
        {"after a size change",
         [&] {
             paintedFirst();
             // Just the height changes, so cell (2, 1) is still there and still painted; the line
             // is missing because the size change dropped its start.
             window.seHeight->setText(QStringLiteral("9"));
         },
         {{2, 1}, {5, 4}}},
        {"after an undo",
         [&] {
             paintedFirst();
             // The undo takes back (7, 1) and leaves (2, 1) painted, but neither of them serves as
             // a start afterwards.
             click(Qt::LeftButton, {}, 7, 1);
             key(QKeySequence::Undo);
         },
         {{2, 1}, {5, 4}}},
        {"after a redo",
         [&] {
             paintedFirst();
             key(QKeySequence::Undo);
             key(QKeySequence::keyBindings(QKeySequence::Redo).first());
         },
         {{2, 1}, {5, 4}}},
        {"after a pasted picture",
         [&] {
             paintedFirst();
             // At 8 by 6 the picture still has a cell (5, 4) to click on; its one black pixel
             // becomes cell (0, 0).
             QImage picture(8, 6, QImage::Format_RGB32);
             picture.fill(Qt::white);
             picture.setPixel(0, 0, qRgb(0, 0, 0));
             QGuiApplication::clipboard()->setImage(picture);
             key(QKeySequence::Paste);
             waitForImport();
         },
         {{0, 0}, {5, 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows before may have changed the size, so it is put back, the fields with it. The
        // Clear that follows empties the cells and also drops the start of a line left by the row
        // before.
        Probe::setImageSize(window, 50, 8);
        window.seWidth->setText(QStringLiteral("50"));
        window.seHeight->setText(QStringLiteral("8"));
        window.btnClear->click();
        // With the focus on a button, undo, redo and paste reach the window instead of a size
        // field.
        window.btnCopy->setFocus();
        row.before();
        click(Qt::LeftButton, Qt::ShiftModifier, 5, 4);
        EXPECT_EQ(painted(), row.afterShiftClick);
    }

    // The right button erases along the line, as one step; the cell it starts
    // from is the stroke before's.
    window.btnClear->click();
    // One move from (0, 0) to (6, 0) paints all seven cells between. The click that follows at (0,
    // 0) changes no cell, but makes it the start of the next line.
    QTest::mousePress(handle, Qt::LeftButton, {}, at(0, 0));
    QTest::mouseMove(handle, at(6, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(6, 0));
    click(Qt::LeftButton, {}, 0, 0);
    click(Qt::RightButton, Qt::ShiftModifier, 4, 0);
    // The line runs from (0, 0) to (4, 0) and spares its start, so cells 1 to 4 go. One undo must
    // bring back all four: 3 + 4 = 7.
    EXPECT_EQ(painted(), (Cells{{0, 0}, {5, 0}, {6, 0}}));
    key(QKeySequence::Undo);
    EXPECT_EQ(painted().size(), 7u) << "the line was not one step";
}

// Ctrl+I turns the visible picture round, as one step, with the palette's digit.
TEST_F(Keys, InvertTurnsTheVisiblePictureRound)
{
    QTest::mouseClick(window.pnNumber4, Qt::LeftButton);
    Probe::setImageSize(window, 4, 3);
    Probe::setAttr(window, 0, 0, ia8);
    Probe::setAttr(window, 3, 2, iaRandom);
    // At a width of 6 the cell (5, 1) can be set; back at 4 it is hidden but keeps its 9, which
    // shows whether the inversion reaches beyond the visible picture.
    Probe::setImageSize(window, 6, 3);
    Probe::setAttr(window, 5, 1, ia9);
    Probe::setImageSize(window, 4, 3);
    window.seWidth->setText(QStringLiteral("4"));
    window.seHeight->setText(QStringLiteral("3"));
    window.btnClear->setFocus();
    Cells allButTwo;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            if (!((x == 0 && y == 0) || (x == 3 && y == 2)))
                allButTwo.insert({x, y});

    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(painted(), allButTwo);
    EXPECT_EQ(Probe::getAttr(window, 1, 0), ia4);
    // Read from the data by [x][y], since the cell lies outside the present size.
    EXPECT_EQ(Probe::data(window)[5][1], ia9) << "a hidden cell";
    EXPECT_TRUE(test::pixelsMatch(Probe::picture(window), gridView()));
    key(QKeySequence::Undo);
    EXPECT_EQ(painted(), (Cells{{0, 0}, {3, 2}}));
    // The 8 itself has to come back. Had the undo merely inverted again, this empty cell would
    // have taken the palette's 4.
    EXPECT_EQ(Probe::getAttr(window, 0, 0), ia8);
    key(QKeySequence::keyBindings(QKeySequence::Redo).first());
    EXPECT_EQ(painted(), allButTwo);

    QTest::mouseClick(window.sbPreview, Qt::LeftButton);
    window.btnClear->setFocus();
    // The redo left ten of the twelve cells painted, so inverting here leads back to the two
    // others.
    textDrawnBy([&] { press(Qt::Key_I, Qt::ControlModifier); });
    EXPECT_EQ(painted(), (Cells{{0, 0}, {3, 2}})) << "in the preview";
    QTest::mouseClick(window.sbPreview, Qt::LeftButton);

    QWindow* handle = window.windowHandle();
    // The press paints (1, 1) as a third cell; an inversion let through during the stroke or from
    // the field would turn the set round.
    QTest::mousePress(handle, Qt::LeftButton, {}, at(1, 1));
    press(Qt::Key_I, Qt::ControlModifier);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(1, 1));
    EXPECT_EQ(painted(), (Cells{{0, 0}, {1, 1}, {3, 2}})) << "during a stroke";
    window.seWidth->lineEdit()->setFocus();
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(painted(), (Cells{{0, 0}, {1, 1}, {3, 2}})) << "in a size field";
}

TEST_F(Keys, PointerShowsWhetherAClickPaints)
{
    EXPECT_EQ(window.imgSrc->cursor().shape(), Qt::CrossCursor);
    QTest::mouseClick(window.sbPreview, Qt::LeftButton);
    EXPECT_EQ(window.imgSrc->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseClick(window.sbPreview, Qt::LeftButton);
    EXPECT_EQ(window.imgSrc->cursor().shape(), Qt::CrossCursor);
}

TEST_F(Keys, EveryControlSaysWhatItDoes)
{
    struct Row {
        QWidget* control;
        const char* tip;
        const char* name;
    };
    const Row rows[] = {
        {window.pnNumber0, "数字の 0 で塗る (0)", "0"},
        {window.pnNumber4, "数字の 4 で塗る (4)", "4"},
        {window.pnNumber6, "数字の 6 で塗る (6)", "6"},
        {window.pnNumber8, "数字の 8 で塗る (8)", "8"},
        {window.pnNumber9, "数字の 9 で塗る (9)", "9"},
        {window.pnRandom, "穴のある数字のどれかで塗る（どの数字かはコピーのたびに選び直す）(R)",
         "R"},
        {window.pnCurrent, "いま塗る数字", ""},
        {window.seWidth, "幅（マス数）", "幅"},
        {window.seHeight, "高さ（マス数）", "高さ"},
        {window.btnClear, "すべてのマスを空にする", ""},
        {window.btnCopy, "数字の列と説明の一行をクリップボードにコピー (Ctrl+C)", ""},
        {window.sbPreview, "塗りつぶした後の見え方の表示を切り替える (P)", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tip);
        EXPECT_EQ(row.control->toolTip().toStdString(), row.tip);
        // An empty name in a row means that the accessible name isn't checked, not that it has to
        // be empty.
        if (*row.name) {
            EXPECT_EQ(row.control->accessibleName().toStdString(), row.name);
        }
    }
}

TEST_F(Keys, ACopySaysSo)
{
    QTest::mouseClick(window.btnCopy, Qt::LeftButton);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "コピーしました");
    // The tip of the good copy is taken away first; left up, it would be mistaken for one from the
    // failed copy.
    QToolTip::hideText();
    copies.refuses = true;
    test::MessageBoxWatcher boxes;
    QTest::mouseClick(window.btnCopy, Qt::LeftButton);
    EXPECT_FALSE(QToolTip::isVisible()) << "a failed copy";
}

// A stroke held at the scroll box's edge scrolls the picture under it, one
// cell a tick, and paints the cell the pointer comes over.
TEST_F(Keys, AStrokeAtTheEdgeScrollsThePicture)
{
    window.resize(300, 200);
    Probe::setImageSize(window, 100, 100);
    // Lets the new sizes take effect, so that the scroll bar's range is up to date when it is
    // read. A hundred cells of 10 pixels are 1000 across, far more than the window's 300.
    QCoreApplication::processEvents();
    QWindow* handle = window.windowHandle();
    QWidget* view = window.ScrollBox1->viewport();
    QScrollBar* across = window.ScrollBox1->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    const QPoint inside(view->width() - 4, view->height() / 2);
    const QPoint pointer = view->mapTo(&window, inside);
    // The stroke starts 20 pixels in and then moves to 4 pixels from the right edge, which is what
    // sets the scrolling going.
    QTest::mousePress(handle, Qt::LeftButton, {}, view->mapTo(&window, QPoint(20, inside.y())));
    QTest::mouseMove(handle, pointer);
    ASSERT_TRUE(window.asPicture->running());
    for (int tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        const int before = across->value();
        // Called directly, so the steps don't depend on a clock: one call, one cell, 10 pixels.
        window.asPicture->tick();
        EXPECT_EQ(across->value(), before + 10);
        // The pointer stays still and the picture moves beneath it, so the cell is worked out anew
        // after each tick. A position of 357 pixels in the picture, for example, is column 35.
        const QPoint under = window.imgSrc->mapFrom(view, inside);
        EXPECT_NE(Probe::getAttr(window, under.x() / 10, under.y() / 10), iaNone)
            << "the cell under the pointer";
    }
    // With the bar at its end a tick can't move it, and the scrolling stops by itself although the
    // button is still held.
    across->setValue(across->maximum());
    window.asPicture->tick();
    EXPECT_EQ(across->value(), across->maximum());
    EXPECT_FALSE(window.asPicture->running()) << "no picture left on that side";
    QTest::mouseRelease(handle, Qt::LeftButton, {}, pointer);
    EXPECT_FALSE(window.asPicture->running());
}

} // namespace
} // namespace korvel
