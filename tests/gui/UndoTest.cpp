/*
 * Drives the main window with mouse and key events and checks which cells, sizes and field texts
 * undo and redo bring back. The fixture maps picture positions to the window and sends the keys;
 * the tests then compare the stored cells, the grid size and the size fields. Two histories can
 * answer a key: the picture's steps, and the typing inside a size field. Focus and the latest edit
 * decide between them, so the order of edits, focus changes and presses matters. One window serves
 * a whole test, so loops over rows undo their steps before the next row.
 */
#include "app/UMain.h"
#include "model/DigitText.h"
#include "platform/Image.h"
#include "platform/Panel.h"
#include "platform/PushButton.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// Public, so that the rows of a table can act on it.
class Undo : public test::WindowFixture {
public:
    using WindowFixture::window;

    void SetUp() override
    {
        // A fatal failure in the base ends the base's SetUp alone; the macro makes this one return
        // too, before activate() works on a half-made window.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(activate());
    }

    // Mouse events go to the top-level window, so a position in the picture has to be mapped to
    // window coordinates first.
    QPoint at(QPoint picture) const { return window.imgSrc->mapTo(&window, picture); }

    // A left drag through the picture positions given.
    void drag(std::initializer_list<QPoint> points)
    {
        QWindow* handle = window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, at(*points.begin()));
        // The first move repeats the press position, so a list of one point is a plain click. The
        // list must not be empty, since its first and last points are read.
        for (QPoint p : points)
            QTest::mouseMove(handle, at(p));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at(*(points.end() - 1)));
    }
    void paintCell(int x, int y) { drag({test::cellCentre(x, y)}); }

    void undo() { key(QKeySequence::Undo); }
    // The platform may bind several keys to redo, and this sends the first. Ctrl+Y has its own
    // helper, so that it is tested whether or not the platform lists it.
    void redo() { key(QKeySequence::keyBindings(QKeySequence::Redo).first()); }
    void ctrlY() { key(QKeySequence(Qt::CTRL | Qt::Key_Y)); }

    void typeSize(SpinEdit* field, const QString& text)
    {
        field->lineEdit()->setFocus();
        // Selects the old text, so that the first character typed replaces it: "60" over "50"
        // gives 60, not 5060.
        QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field->lineEdit(), text);
    }
    // Any other widget would do; what counts is that the field loses the focus, which ends the
    // edit and makes it one step.
    void leaveField() { window.btnCopy->setFocus(); }

    // Reads the stored columns directly, so it also reaches cells hidden by a smaller size, where
    // getAttr would raise a range error.
    TImageAttr cell(int x, int y) const { return Probe::data(window)[x][y]; }
};

TEST_F(Undo, StrokeIsUndoneAndRedoneByEveryRedoKey)
{
    // Cells are 10 pixels wide, so x 5 lies in column 0 and x 45 in column 4. The move jumps over
    // columns 1 to 3, which the stroke must fill as well.
    drag({{5, 5}, {45, 5}});
    ASSERT_EQ(cell(4, 0), iaRandom);
    // The first round ends with the stroke redone, which is the state the second round's undo
    // starts from.
    for (const auto& again :
         {std::function<void()>([this] { redo(); }), std::function<void()>([this] { ctrlY(); })}) {
        undo();
        for (int x = 0; x <= 4; ++x)
            EXPECT_EQ(cell(x, 0), iaNone) << x;
        again();
        for (int x = 0; x <= 4; ++x)
            EXPECT_EQ(cell(x, 0), iaRandom) << x;
    }
}

TEST_F(Undo, StrokeThatSetNoCellAddsNoStep)
{
    paintCell(0, 0);
    // Columns end at pixel 499, and 500 is the closing grid line, so this drag meets no cell. Had
    // it added an empty step, the single undo below would take that back and leave cell (0, 0)
    // painted.
    drag({{500, 5}, {500, 40}});
    undo();
    EXPECT_EQ(cell(0, 0), iaNone) << "the first stroke was the last step";
}

TEST_F(Undo, ClearPressedByHabitIsTakenBack)
{
    paintCell(3, 2);
    paintCell(40, 7);
    window.btnClear->setFocus();
    QTest::keyClick(window.btnClear, Qt::Key_Space);
    ASSERT_EQ(cell(3, 2), iaNone);
    undo();
    EXPECT_EQ(cell(3, 2), iaRandom);
    EXPECT_EQ(cell(40, 7), iaRandom);
}

TEST_F(Undo, SizeStepsAndHiddenCells)
{
    // Each change must end as exactly one step, however many keys or clicks it took, because a
    // single undo has to lead back to 50 x 8.
    struct Row {
        const char* name;
        std::function<void(Undo&)> change;
        QSize after;
    };
    const Row rows[] = {
        {"typed, then left",
         [](Undo& t) {
             t.typeSize(t.window.seWidth, "60");
             t.leaveField();
         },
         {60, 8}},
        {"typed, keys held in the field",
         [](Undo& t) {
             t.window.seHeight->lineEdit()->setFocus();
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(t.window.seHeight->lineEdit(), Qt::Key_Up);
             t.leaveField();
         },
         {50, 11}},
        // A click on a spin button takes the focus into its field.
        {"stepped by the spin buttons, then left",
         [](Undo& t) {
             QTest::mouseClick(t.window.seHeight->downButton(), Qt::LeftButton);
             QTest::mouseClick(t.window.seHeight->downButton(), Qt::LeftButton);
             t.leaveField();
         },
         {50, 6}},
        {"shrunk over painted cells",
         [](Undo& t) {
             t.typeSize(t.window.seWidth, "5");
             t.leaveField();
         },
         {5, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Two of the rows hide this cell: width 5 cuts off column 40, and height 6 leaves rows 0
        // to 5. It must still hold its value when the size is undone.
        Probe::setAttr(window, 40, 6, ia9);
        row.change(*this);
        ASSERT_EQ(size(), row.after);
        undo();
        EXPECT_EQ(size(), QSize(50, 8));
        EXPECT_EQ(fields(), QSize(50, 8));
        EXPECT_EQ(cell(40, 6), ia9);
        redo();
        EXPECT_EQ(size(), row.after);
        EXPECT_EQ(fields(), row.after);
        // Brings the grid back to 50 x 8, from which the next row's expected size is counted.
        undo();
    }
}

// Clear empties hidden cells too; undone, they come back hidden, and the size
// undone shows them.
TEST_F(Undo, ClearOfHiddenCellsThenTheSizeUndone)
{
    paintCell(40, 6);
    // The field isn't left by hand here. The size must still become a step of its own before the
    // clear, or the first undo would bring back the width too.
    typeSize(window.seWidth, "5");
    QTest::mouseClick(window.btnClear, Qt::LeftButton);
    ASSERT_EQ(cell(40, 6), iaNone);
    undo();
    EXPECT_EQ(size(), QSize(5, 8));
    EXPECT_EQ(cell(40, 6), iaRandom);
    undo();
    EXPECT_EQ(size(), QSize(50, 8));
    // getAttr accepts column 40 only because the width is 50 again; while it was 5, only cell()
    // could look there.
    EXPECT_EQ(Probe::getAttr(window, 40, 6), iaRandom);
}

TEST_F(Undo, NewStrokeAfterUndoDropsTheUndoneSteps)
{
    paintCell(1, 1);
    paintCell(2, 2);
    undo();
    paintCell(3, 3);
    // Painting (3, 3) discarded the undone stroke at (2, 2), so neither redo key has anything to
    // bring back. The stroke at (1, 1) was never undone and stays below it in the history.
    redo();
    ctrlY();
    EXPECT_EQ(cell(2, 2), iaNone);
    EXPECT_EQ(cell(3, 3), iaRandom);
    undo();
    EXPECT_EQ(cell(3, 3), iaNone);
    EXPECT_EQ(cell(1, 1), iaRandom);
}

// Inside the field just edited the keys are the field's own: they take its text
// back and forth, and the size follows the text as typing makes it.
TEST_F(Undo, InAFieldJustEditedTheKeysAreTheFieldsOwn)
{
    paintCell(0, 0);
    typeSize(window.seWidth, "7");
    ASSERT_EQ(size(), QSize(7, 8));
    undo();
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("50"));
    EXPECT_EQ(size(), QSize(50, 8));
    EXPECT_EQ(cell(0, 0), iaRandom) << "the stroke was not undone";
    redo();
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("7"));
    // The field has no more typing to redo, so the key must change nothing, neither the text nor
    // the picture.
    ctrlY();
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("7"));
    // Once another step comes, the keys are the picture's again, in the field
    // too, which the stroke's press had left for the picture.
    paintCell(1, 1);
    window.seWidth->lineEdit()->setFocus();
    undo();
    EXPECT_EQ(cell(1, 1), iaNone);
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("7"));
    undo();
    EXPECT_EQ(window.seWidth->text(), QStringLiteral("50"));
    EXPECT_EQ(QApplication::focusWidget(), window.seWidth->lineEdit());
}

// From a size field, Ctrl+Z takes back the field's own typing first, then the
// picture's steps: the pending size step, then those before it.
TEST_F(Undo, FromASizeFieldUndoReachesThePicture)
{
    // One key press and the state expected after it: the text of the width field, and whether the
    // stroke at (0, 0) is still there.
    struct Press {
        enum Key { Undo, Redo, CtrlY } key;
        const char* width;
        bool stroke;
    };
    struct Row {
        const char* name;
        std::function<void(Undo&)> edit;
        std::vector<Press> presses;
    };
    const auto stepUp = [](int times) {
        // The count is captured by value, because the returned function runs long after stepUp's
        // parameter is gone.
        return [times](Undo& t) {
            for (int i = 0; i < times; ++i)
                QTest::mouseClick(t.window.seWidth->upButton(), Qt::LeftButton);
        };
    };
    // In the first row, 50 goes to 52 as one step. Undo gives 50, the next undo removes the
    // stroke, and the two redo keys bring back first the stroke and then 52. The third row's extra
    // undo finds nothing left and must change nothing.
    const Row rows[] = {
        {"two clicks on the up arrow",
         stepUp(2),
         {{Press::Undo, "50", true},
          {Press::Undo, "50", false},
          {Press::Redo, "50", true},
          {Press::CtrlY, "52", true}}},
        {"two Up keys",
         [](Undo& t) {
             t.window.seWidth->lineEdit()->setFocus();
             QTest::keyClick(t.window.seWidth->lineEdit(), Qt::Key_Up);
             QTest::keyClick(t.window.seWidth->lineEdit(), Qt::Key_Up);
         },
         {{Press::Undo, "50", true}, {Press::Undo, "50", false}}},
        {"30 typed over the width",
         [](Undo& t) { t.typeSize(t.window.seWidth, "30"); },
         {{Press::Undo, "50", true},
          {Press::Redo, "30", true},
          {Press::Undo, "50", true},
          {Press::Undo, "50", false},
          {Press::Undo, "50", false},
          {Press::CtrlY, "50", true}}},
        {"30 typed, the field left and entered again",
         [](Undo& t) {
             t.typeSize(t.window.seWidth, "30");
             t.leaveField();
             t.window.seWidth->lineEdit()->setFocus();
         },
         {{Press::Undo, "50", true},
          {Press::Undo, "50", false},
          {Press::Redo, "50", true},
          {Press::Redo, "30", true}}},
        {"a click on the arrow, then 7 typed",
         [&](Undo& t) {
             stepUp(1)(t);
             // End puts the cursor behind 51, so that the 7 is added as typing. The field takes
             // that back first, giving 51, and only then does the picture's step from 50 to 51
             // follow.
             QTest::keyClick(t.window.seWidth->lineEdit(), Qt::Key_End);
             QTest::keyClick(t.window.seWidth->lineEdit(), Qt::Key_7);
         },
         {{Press::Undo, "51", true}, {Press::Undo, "50", true}, {Press::Undo, "50", false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The field is given its text separately and the focus is moved away, so that every row
        // begins at width 50 with no edit in progress.
        Probe::setImageSize(window, 50, 8);
        window.seWidth->setText(QStringLiteral("50"));
        window.btnClear->setFocus();
        paintCell(0, 0);
        row.edit(*this);
        // The presses test the field's share in undo only if the edit has left the focus in it.
        ASSERT_EQ(QApplication::focusWidget(), window.seWidth->lineEdit());
        for (const Press& press : row.presses) {
            SCOPED_TRACE(std::string(press.key == Press::Undo       ? "Ctrl+Z"
                                         : press.key == Press::Redo ? "Ctrl+Shift+Z"
                                                                    : "Ctrl+Y")
                         + " to " + press.width);
            press.key == Press::Undo ? undo() : press.key == Press::Redo ? redo() : ctrlY();
            EXPECT_EQ(window.seWidth->text().toStdString(), press.width);
            // Text and grid must agree after every press, whichever of the two histories answered.
            EXPECT_EQ(size().width(), window.seWidth->text().toInt());
            EXPECT_EQ(cell(0, 0), press.stroke ? iaRandom : iaNone);
        }
        // Back to the oldest step, so that the next row's presses reach none of
        // this row's steps: its first stroke drops them all.
        leaveField();
        // Ten is more than the steps a row can leave, and an undo with nothing left does nothing.
        // The field is left first, so that the keys reach the picture's steps.
        for (int i = 0; i < 10; ++i)
            undo();
    }
}

TEST_F(Undo, InThePreviewOneDigitTextAndNothingElseChanges)
{
    // An 8 differs from the random attribute the window starts with, so a current attribute reset
    // by the undo would show below.
    QTest::mouseClick(window.pnNumber8, Qt::LeftButton);
    paintCell(2, 0);
    QTest::mouseClick(window.sbPreview, Qt::LeftButton);
    ASSERT_TRUE(window.sbPreview->Down());
    textDrawnBy([&] { undo(); });
    EXPECT_TRUE(window.sbPreview->Down());
    EXPECT_EQ(Probe::currentAttr(window), ia8);
    EXPECT_EQ(window.pnCurrent->caption(), QStringLiteral("8"));
    EXPECT_EQ(cell(2, 0), iaNone);
}

TEST_F(Undo, NothingWhilePaintingNorWithNothingLeft)
{
    undo();
    redo();
    EXPECT_EQ(size(), QSize(50, 8));
    paintCell(0, 0);
    // The press alone already paints column 1, as x 15 lies in it. With the button still down the
    // undo must be ignored, and after the release it takes back this stroke but not the earlier
    // one.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at({15, 5}));
    undo();
    EXPECT_EQ(cell(0, 0), iaRandom);
    EXPECT_EQ(cell(1, 0), iaRandom);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at({15, 5}));
    undo();
    EXPECT_EQ(cell(1, 0), iaNone);
    EXPECT_EQ(cell(0, 0), iaRandom);
}

TEST_F(Undo, HundredStepsAreKept)
{
    // Strokes 0 to 49 fill row 0, 50 to 99 fill row 1, and stroke 100 goes to (0, 2), so each one
    // sets a new cell and adds a step.
    for (int i = 0; i < 101; ++i)
        paintCell(i % 50, i / 50);
    // The last of the 101 undos finds nothing: the 101st stroke pushed out the one at (0, 0),
    // which therefore stays painted, while (1, 0) is the oldest that can be undone.
    for (int i = 0; i < 101; ++i)
        undo();
    EXPECT_EQ(cell(0, 0), iaRandom) << "the oldest stroke went first";
    EXPECT_EQ(cell(1, 0), iaNone);
}

} // namespace
} // namespace korvel
