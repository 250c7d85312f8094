/*
 * Drives the window's width and height fields with simulated keys, clicks and pastes, and checks
 * after a step both what the window shows and what it stores. A table row holds cells to paint, a
 * list of steps and the cells expected at the end; a step pairs an action on the window with the
 * state that must follow it. The small functions at the top build those actions, and the
 * parameterized fixture plays one row per test from a 50 by 8 window. Steps of a row share the
 * window, its focus and the clipboard, so each starts from what the last one left and their order
 * matters.
 */
#include "app/UMain.h"
#include "platform/Panel.h"
#include "platform/PushButton.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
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

using Field = SpinEdit* TfrmKorvel::*;
// Pointers to members, not to widgets: the table is built when tests are registered, before a
// fixture has a window, so an action finds the widget in the window it is handed.
const Field W = &TfrmKorvel::seWidth;
const Field H = &TfrmKorvel::seHeight;

using Action = std::function<void(TfrmKorvel&)>;

// Keys go to the inner line edit, which holds the text, cursor and selection, and not to the
// SpinEdit around it.
QLineEdit* editOf(TfrmKorvel& w, Field field)
{
    return (w.*field)->lineEdit();
}

// Puts the focus in the field, then places the cursor or selects with the key.
Action focused(Field field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Captures by copy, since the action runs long after this call has returned and its parameters
    // are gone.
    return [=](TfrmKorvel& w) {
        QLineEdit* edit = editOf(w, field);
        edit->setFocus();
        // A fatal assertion only leaves this lambda, so the test body asks HasFatalFailure() after
        // the action and stops there.
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, key, modifiers);
    };
}

// Selects the whole text, so the next key or paste replaces it: "6" typed over "50" gives "6", not
// "506".
Action focusAll(Field field)
{
    return focused(field, Qt::Key_A, Qt::ControlModifier);
}

// Puts the cursor before the first digit, where a typed "0" turns "8" into "08" and Delete then
// takes that zero away again.
Action focusHome(Field field)
{
    return focused(field, Qt::Key_Home);
}

// Puts the cursor after the last digit, where Backspace turns "50" into "5" and a typed digit is
// appended.
Action focusEnd(Field field)
{
    return focused(field, Qt::Key_End);
}

// Sends one key event per character, so the field takes or refuses each by itself. Typing "x1F"
// after "8" beeps for the two letters and leaves "81", while pasting the same text over a
// selection takes it whole, as 31.
Action typed(Field field, const QString& keys)
{
    return [=](TfrmKorvel& w) { QTest::keyClicks(editOf(w, field), keys); };
}

// Leaves the focus alone and works on the cursor or selection an earlier step set, so a row
// normally runs one of the focus actions on the field first.
Action key(Field field, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [=](TfrmKorvel& w) { QTest::keyClick(editOf(w, field), k, modifiers); };
}

// Needs a selection to remove, and overwrites the clipboard. With all of "50" selected the text
// becomes empty and the size stays as it was.
Action cut(Field field)
{
    return key(field, Qt::Key_X, Qt::ControlModifier);
}

Action pasted(Field field, const QString& text)
{
    // Fills the clipboard when the step runs, not when the table is built, because a cut or
    // another paste may come in between. The text arrives as a single change, so "$10" goes
    // straight to 16 without stopping at "$1".
    return [=](TfrmKorvel& w) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(editOf(w, field), Qt::Key_V, Qt::ControlModifier);
    };
}

// Takes the button as a pointer to the SpinEdit getter, which is called on the window's own field
// when the step runs. The outer parentheses are needed because a call binds tighter than ->*.
Action spun(Field field, QToolButton* (SpinEdit::*button)() const)
{
    return [=](TfrmKorvel& w) { QTest::mouseClick(((w.*field)->*button)(), Qt::LeftButton); };
}

Action spinUp(Field field)
{
    return spun(field, &SpinEdit::upButton);
}

Action spinDown(Field field)
{
    return spun(field, &SpinEdit::downButton);
}

// Sends Tab to whichever widget has the focus and checks that the focus moved, since leaving the
// field is what bounds its value: "150" becomes "100" and "0" becomes "1".
const Action tab = [](TfrmKorvel&) {
    QWidget* from = QApplication::focusWidget();
    // Stops here when nothing has the focus, because keyClick needs a widget to send to.
    ASSERT_NE(from, nullptr);
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), from);
};

// The press alone takes the focus; the release clicks the button.
const Action pressClear = [](TfrmKorvel& w) {
    QTest::mousePress(w.btnClear, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), w.btnClear);
};

// The second half of pressClear. A row can paint between the two: the press has already ended the
// edit, and the release must still empty the cell painted after it.
const Action releaseClear = [](TfrmKorvel& w) { QTest::mouseRelease(w.btnClear, Qt::LeftButton); };

// The click lands on a panel but the focus must end up in imgSrc, so a size field being edited
// loses it and its value is bounded.
const Action clickPalette = [](TfrmKorvel& w) {
    QTest::mouseClick(w.pnNumber4, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), w.imgSrc);
};

// Works as a switch: the first click turns the preview on, and a second one brings back the grid's
// bitmap height.
const Action togglePreview = [](TfrmKorvel& w) { QTest::mouseClick(w.sbPreview, Qt::LeftButton); };

// Sets the cell through the probe instead of the mouse, so neither focus nor field texts change,
// yet the step counts as a repaint.
Action paint(std::int32_t x, std::int32_t y, TImageAttr attr)
{
    return [=](TfrmKorvel& w) { Probe::setAttr(w, x, y, attr); };
}

// How tall the bitmap is: the grid's cell pitch a row, or the preview's text lines.
enum class PictureRows { Grid, TextLines };

constexpr bool Repainted = true;
constexpr bool NotRepainted = false;

struct Step {
    Action act;
    // Afterwards: the fields' texts and FImageWidth x FImageHeight.
    QString widthText;
    QString heightText;
    // The size in use, which can differ from the texts: "2147483647" is refused and leaves 50 by
    // 8, and "-" reads as 1.
    QSize image;
    // Each step changes a text at most once, so a repaint is one SizeChange
    // that took its size (or the step's own drawing: a paint, Clear, the preview).
    bool repainted;
    // Steps are filled in by position, so a step that sets the picture rows must write its beep
    // count too, even when it is 0.
    int beeps = 0;
    PictureRows rows = PictureRows::Grid;
};

// Column and row count from zero, matching the store, which is indexed by column first.
struct Cell {
    std::int32_t x;
    std::int32_t y;
    TImageAttr attr;
};

struct Row {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Painted before the first step.
    std::vector<Cell> painted;
    std::vector<Step> steps;
    // After the last step; every other cell is empty.
    std::vector<Cell> cells;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace. Without
// it a failing row would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// The store keeps hidden cells, so it may hold more than the size shown.
testing::AssertionResult storeHolds(const TfrmKorvel& w, QSize size)
{
    const TImageData& data = Probe::data(w);
    if (data.size() < static_cast<std::size_t>(size.width()))
        return testing::AssertionFailure() << data.size() << " columns";
    // Hidden columns are checked as well, so all of them must reach the shown height, not just
    // those in view. A height of 0 passes with any column.
    for (std::size_t x = 0; x < data.size(); ++x) {
        if (data[x].size() < static_cast<std::size_t>(size.height()))
            return testing::AssertionFailure()
                << "column " << x << " has " << data[x].size() << " cells";
    }
    return testing::AssertionSuccess();
}

// Every stored cell, shown or hidden.
testing::AssertionResult cellsAre(const TfrmKorvel& w, const std::vector<Cell>& painted)
{
    const TImageData& data = Probe::data(w);
    // The loop below visits only stored cells, so an expected cell that the store had dropped
    // would go unnoticed without this check. The column is tested first, which keeps data[c.x]
    // within bounds.
    for (const Cell& c : painted) {
        if (c.x >= static_cast<std::int32_t>(data.size())
            || c.y >= static_cast<std::int32_t>(data[c.x].size()))
            return testing::AssertionFailure()
                << "cell (" << c.x << ", " << c.y << ") is not stored";
    }
    for (std::size_t x = 0; x < data.size(); ++x) {
        for (std::size_t y = 0; y < data[x].size(); ++y) {
            // A cell that is not listed must be empty; if one is listed twice, the later entry
            // counts.
            TImageAttr want = iaNone;
            for (const Cell& c : painted) {
                if (static_cast<std::size_t>(c.x) == x && static_cast<std::size_t>(c.y) == y)
                    want = c.attr;
            }
            if (data[x][y] != want)
                return testing::AssertionFailure() << "cell (" << x << ", " << y << ") is "
                                                   << int(data[x][y]) << ", expected " << int(want);
        }
    }
    return testing::AssertionSuccess();
}

class SizeFieldTest : public test::WindowFixture, public testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        // A fatal failure in a called function only returns from that function; the macro makes
        // SetUp return too.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(activate());
        // The rows are written from this starting state, so a different default fails here and not
        // as a confusing mismatch in some later step.
        ASSERT_EQ(window.seWidth->text(), QStringLiteral("50"));
        ASSERT_EQ(window.seHeight->text(), QStringLiteral("8"));
        ASSERT_TRUE(storeHolds(window, {50, 8}));
        // Both fields add to one count, so a step's beeps do not tell which field refused the key.
        for (SpinEdit* field : {window.seWidth, window.seHeight})
            QObject::connect(field, &SpinEdit::refused, &window, [this] { ++beeps; });
    }

    QSize expectedPicture(const Step& step)
    {
        // The width follows the cell pitch in both modes; only the height depends on the mode.
        // Height 0 therefore gives a bitmap 1 px high for the grid and 0 px for text lines.
        const int width = test::CellPitch * step.image.width() + 1;
        if (step.rows == PictureRows::TextLines)
            return {width, Probe::previewLineHeight(window) * step.image.height()};
        return {width, test::CellPitch * step.image.height() + 1};
    }

    int beeps = 0;
};

TEST_P(SizeFieldTest, Steps)
{
    const Row& row = GetParam();
    // Painted before the first mark, so these repaints are not counted against step 1.
    for (const Cell& c : row.painted)
        Probe::setAttr(window, c.x, c.y, c.attr);

    for (std::size_t i = 0; i < row.steps.size(); ++i) {
        const Step& step = row.steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i + 1);
        // The mark and the beep count must be reset before the action, or a step would be credited
        // with the repaints and beeps of earlier ones.
        Probe::markPicture(window);
        beeps = 0;
        step.act(window);
        // Later steps build on this one's focus and text, so the whole row ends here. The plain
        // expectations below let it go on.
        if (HasFatalFailure())
            return;
        EXPECT_EQ(window.seWidth->text(), step.widthText);
        EXPECT_EQ(window.seHeight->text(), step.heightText);
        EXPECT_EQ(QSize(Probe::width(window), Probe::height(window)), step.image);
        // Only a lower bound, since shrinking hides cells without dropping them; their contents
        // are compared once, after the last step.
        EXPECT_TRUE(storeHolds(window, step.image));
        EXPECT_EQ(Probe::bitmapSize(window), expectedPicture(step));
        // Compared for equality, so a needless repaint fails as surely as a missing one.
        EXPECT_EQ(Probe::repaintedSinceMark(window), step.repainted);
        EXPECT_EQ(beeps, step.beeps);
    }
    EXPECT_TRUE(cellsAre(window, row.cells));
}

std::vector<Row> rows()
{
    // The rows that type a separator use the system locale's own, whether point or comma, and
    // expect the field to keep it and read the text as 1.
    const QString dot = QLocale::system().decimalPoint();
    // The steps follow a few rules. A size is taken while typing, but only if both fields hold
    // text: with the width empty, "4" as height changes nothing until "3" as width gives 3 by 4.
    // Text that is no integer reads as 1 and stays on leaving. Negative or very large numbers are
    // not taken, and leaving bounds an integer to 1 to 100. So typing 2, 0, 0, 0 gives widths 2,
    // 20, 200 and again 200, and Tab then turns "2000" into "100".
    return {
        {"EmptiedWidthTakesNoSizeThenDigitsResizeTopLeft",
         {{0, 0, ia0},
          {2, 3, ia4},
          {2, 7, ia6},
          {3, 1, ia8},
          {20, 2, ia9},
          {34, 3, iaRandom},
          {49, 0, ia8}},
         {
             {focusAll(W), "50", "8", {50, 8}, NotRepainted},
             {key(W, Qt::Key_Backspace), "", "8", {50, 8}, NotRepainted},
             {focusAll(H), "", "8", {50, 8}, NotRepainted},
             {typed(H, "4"), "", "4", {50, 8}, NotRepainted},
             {focusEnd(W), "", "4", {50, 8}, NotRepainted},
             {typed(W, "3"), "3", "4", {3, 4}, Repainted},
             {typed(W, "5"), "35", "4", {35, 4}, Repainted},
         },
         {{0, 0, ia0},
          {2, 3, ia4},
          {2, 7, ia6},
          {3, 1, ia8},
          {20, 2, ia9},
          {34, 3, iaRandom},
          {49, 0, ia8}}},
        {"SixtyTypedOverFiftyHidesThenShowsTheColumns",
         {{5, 0, ia4}, {6, 1, ia8}, {49, 7, ia9}},
         {
             {focusAll(W), "50", "8", {50, 8}, NotRepainted},
             {typed(W, "6"), "6", "8", {6, 8}, Repainted},
             {typed(W, "0"), "60", "8", {60, 8}, Repainted},
         },
         {{5, 0, ia4}, {6, 1, ia8}, {49, 7, ia9}}},
        {"RetypedDigitBringsTheColumnsBack",
         {{49, 7, ia9}},
         {
             {focusEnd(W), "50", "8", {50, 8}, NotRepainted},
             {key(W, Qt::Key_Backspace), "5", "8", {5, 8}, Repainted},
             {typed(W, "0"), "50", "8", {50, 8}, Repainted},
         },
         {{49, 7, ia9}}},
        {"WidthAboveRangeTakenUntilLeaving",
         {{49, 7, ia9}},
         {
             {focusAll(W), "50", "8", {50, 8}, NotRepainted},
             {cut(W), "", "8", {50, 8}, NotRepainted},
             {typed(W, "1"), "1", "8", {1, 8}, Repainted},
             {typed(W, "5"), "15", "8", {15, 8}, Repainted},
             {typed(W, "0"), "150", "8", {150, 8}, Repainted},
             {paint(149, 7, ia8), "150", "8", {150, 8}, Repainted},
             {paint(99, 0, ia0), "150", "8", {150, 8}, Repainted},
             {tab, "100", "8", {100, 8}, Repainted},
         },
         {{49, 7, ia9}, {149, 7, ia8}, {99, 0, ia0}}},
        {"ZeroHeightTakenUntilLeaving",
         {{10, 0, ia4}},
         {
             {focusAll(H), "50", "8", {50, 8}, NotRepainted},
             {key(H, Qt::Key_Backspace), "50", "", {50, 8}, NotRepainted},
             {typed(H, "0"), "50", "0", {50, 0}, Repainted},
             {tab, "50", "1", {50, 1}, Repainted},
         },
         {{10, 0, ia4}}},
        {"SignOrSeparatorReadsAsOneAndStays",
         {},
         {
             {focusAll(W), "50", "8", {50, 8}, NotRepainted},
             {typed(W, "-"), "-", "8", {1, 8}, Repainted},
             {tab, "-", "8", {1, 8}, NotRepainted},
             {focusAll(H), "-", "8", {1, 8}, NotRepainted},
             {typed(H, "5"), "-", "5", {1, 5}, Repainted},
             {typed(H, dot), "-", "5" + dot, {1, 1}, Repainted},
             {tab, "-", "5" + dot, {1, 1}, NotRepainted},
         },
         {}},
        {"PlusSignKept",
         {},
         {
             {focusAll(H), "50", "8", {50, 8}, NotRepainted},
             {typed(H, "+"), "50", "+", {50, 1}, Repainted},
             {typed(H, "5"), "50", "+5", {50, 5}, Repainted},
             {tab, "50", "+5", {50, 5}, NotRepainted},
         },
         {}},
        {"LeadingZeroRepaintsAndKeepsEveryCell",
         {{0, 0, ia0}, {25, 4, iaRandom}, {49, 7, ia9}},
         {
             {focusHome(H), "50", "8", {50, 8}, NotRepainted},
             {typed(H, "0"), "50", "08", {50, 8}, Repainted},
             {tab, "50", "08", {50, 8}, NotRepainted},
             {focusHome(H), "50", "08", {50, 8}, NotRepainted},
             {key(H, Qt::Key_Delete), "50", "8", {50, 8}, Repainted},
         },
         {{0, 0, ia0}, {25, 4, iaRandom}, {49, 7, ia9}}},
        {"HexPastedReadsAsItsValue",
         {},
         {
             {focusAll(W), "50", "8", {50, 8}, NotRepainted},
             {pasted(W, "$10"), "$10", "8", {16, 8}, Repainted},
             {tab, "$10", "8", {16, 8}, NotRepainted},
             {focusAll(H), "$10", "8", {16, 8}, NotRepainted},
             {pasted(H, "x1F"), "$10", "x1F", {16, 31}, Repainted},
             {tab, "$10", "x1F", {16, 31}, NotRepainted},
         },
         {}},
        {"NegativePasteRefusedUntilLeaving",
         {{5, 0, ia6}, {5, 5, ia8}},
         {
             {focusAll(H), "50", "8", {50, 8}, NotRepainted},
             {pasted(H, "-5"), "50", "-5", {50, 8}, NotRepainted},
             {tab, "50", "1", {50, 1}, Repainted},
         },
         {{5, 0, ia6}, {5, 5, ia8}}},
        {"LongNumberRefusedOrReadAsOne",
         {},
         {
             {focusAll(W), "50", "8", {50, 8}, NotRepainted},
             {pasted(W, "2147483647"), "2147483647", "8", {50, 8}, NotRepainted},
             {focusAll(W), "2147483647", "8", {50, 8}, NotRepainted},
             {pasted(W, "99999999999"), "99999999999", "8", {1, 8}, Repainted},
             {tab, "99999999999", "8", {1, 8}, NotRepainted},
         },
         {}},
        {"FourthDigitRefusedThenHundredOnLeaving",
         {{1, 3, ia4}},
         {
             {focusAll(W), "50", "8", {50, 8}, NotRepainted},
             {typed(W, "2"), "2", "8", {2, 8}, Repainted},
             {typed(W, "0"), "20", "8", {20, 8}, Repainted},
             {typed(W, "0"), "200", "8", {200, 8}, Repainted},
             {typed(W, "0"), "2000", "8", {200, 8}, NotRepainted},
             {tab, "100", "8", {100, 8}, Repainted},
         },
         {{1, 3, ia4}}},
        {"StepsStopAtTheRangeEnds",
         {},
         {
             {focusAll(W), "50", "8", {50, 8}, NotRepainted},
             {pasted(W, "100"), "100", "8", {100, 8}, Repainted},
             {spinUp(W), "100", "8", {100, 8}, NotRepainted},
             {key(W, Qt::Key_Up), "100", "8", {100, 8}, NotRepainted},
             {focusAll(H), "100", "8", {100, 8}, NotRepainted},
             {pasted(H, "1"), "100", "1", {100, 1}, Repainted},
             {spinDown(H), "100", "1", {100, 1}, NotRepainted},
             {key(H, Qt::Key_Down), "100", "1", {100, 1}, NotRepainted},
             {key(H, Qt::Key_Up), "100", "2", {100, 2}, Repainted},
             {spinDown(H), "100", "1", {100, 1}, Repainted},
             {spinDown(W), "99", "1", {99, 1}, Repainted},
         },
         {}},
        {"StepFromNonIntegerAndToTheSameSize",
         {},
         {
             {focusAll(H), "50", "8", {50, 8}, NotRepainted},
             {typed(H, "-"), "50", "-", {50, 1}, Repainted},
             {spinUp(H), "50", "2", {50, 2}, Repainted},
             {typed(H, dot), "50", "2" + dot, {50, 1}, Repainted},
             {key(H, Qt::Key_Down), "50", "1", {50, 1}, Repainted},
         },
         {}},
        {"LettersBeepAndRunNothingAndEnterBoundsTheValue",
         {},
         {
             {focusEnd(W), "50", "8", {50, 8}, NotRepainted},
             {typed(W, "ab"), "50", "8", {50, 8}, NotRepainted, 2},
             {key(W, Qt::Key_Return), "50", "8", {50, 8}, NotRepainted},
             {typed(W, "0"), "500", "8", {500, 8}, Repainted},
             {key(W, Qt::Key_Enter, Qt::KeypadModifier), "100", "8", {100, 8}, Repainted},
             {key(W, Qt::Key_Backspace), "10", "8", {10, 8}, Repainted},
             {key(W, Qt::Key_Backspace), "1", "8", {1, 8}, Repainted},
             {typed(W, "50"), "150", "8", {150, 8}, Repainted},
             {key(W, Qt::Key_Escape), "100", "8", {100, 8}, Repainted},
             {focusEnd(H), "100", "8", {100, 8}, NotRepainted},
             {typed(H, "x1F"), "100", "81", {100, 81}, Repainted, 2},
         },
         {}},
        {"PaletteAndClearEndTheEdit",
         {},
         {
             {focusAll(W), "50", "8", {50, 8}, NotRepainted},
             {typed(W, "0"), "0", "8", {0, 8}, Repainted},
             {clickPalette, "1", "8", {1, 8}, Repainted},
             {focusAll(W), "1", "8", {1, 8}, NotRepainted},
             {typed(W, "0"), "0", "8", {0, 8}, Repainted},
             {pressClear, "1", "8", {1, 8}, Repainted},
             {paint(0, 7, ia8), "1", "8", {1, 8}, Repainted},
             {releaseClear, "1", "8", {1, 8}, Repainted},
         },
         {}},
        {"PreviewBitmapKeepsItsLineHeightOnResize",
         {},
         {
             {togglePreview, "50", "8", {50, 8}, Repainted, 0, PictureRows::TextLines},
             {focusAll(H), "50", "8", {50, 8}, NotRepainted, 0, PictureRows::TextLines},
             {typed(H, "3"), "50", "3", {50, 3}, Repainted, 0, PictureRows::TextLines},
             {typed(H, "0"), "50", "30", {50, 30}, Repainted, 0, PictureRows::TextLines},
             {focusAll(H), "50", "30", {50, 30}, NotRepainted, 0, PictureRows::TextLines},
             {typed(H, "0"), "50", "0", {50, 0}, Repainted, 0, PictureRows::TextLines},
             {tab, "50", "1", {50, 1}, Repainted, 0, PictureRows::TextLines},
             {togglePreview, "50", "1", {50, 1}, Repainted},
         },
         {}},
    };
}

// Calls rows() while tests are being registered, so the table must not need a window. Each row
// becomes a test of its own.
INSTANTIATE_TEST_SUITE_P(Rows, SizeFieldTest, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& row) {
                             // Names tests after their rows, as in
                             // Rows/SizeFieldTest.Steps/PlusSignKept, so one can be picked by
                             // filter; the default would be a bare index that shifts when rows are
                             // inserted.
                             return std::string(row.param.name);
                         });

} // namespace
} // namespace korvel
