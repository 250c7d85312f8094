/*
 * Drives the picture, the palette and the preview switch with mouse events and checks the cells,
 * the button flags, the current digit and the repaints. The cases are tables: a Row holds steps,
 * the repaints expected of each step and the state expected at the end, and one parameterised test
 * performs them. Positions are turned into window coordinates and sent to the window's handle, so
 * the window itself finds the control that is hit. RepaintCounter listens to the application's
 * events and has to be read after each step. Some rows make a press handler throw and perform
 * further steps while the error box is open.
 */
#include "app/UMain.h"
#include "platform/ExceptionDisplay.h"
#include "platform/Image.h"
#include "platform/Panel.h"
#include "platform/ScrollBox.h"
#include "platform/SpeedButton.h"
#include "tests/support/GridLooks.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

using test::CellPitch;

// The start-up grid: 50 x 8 cells, so the closing lines are x = 500 and y = 80.
constexpr int CellsWide = 50;
constexpr int CellsHigh = 8;

// Picture is hit at the coordinates given with it; for the others windowPoint works out a point
// inside the control.
enum class On {
    Picture,
    // The scroll box's viewport, right of the picture.
    EmptyScrollBox,
    Preview,
    Current,
    Number0,
    Number4,
    Number6,
    Number8,
    Number9,
    Random,
};

// Picture coordinates, or the middle of a control.
struct Where {
    // Neither constructor is explicit, so a table can write {5, 5} or On::Number4 where a Where is
    // wanted.
    Where(qreal x, qreal y)
        : at(x, y)
    {
    }
    Where(On control)
        : on(control)
    {
    }

    On on = On::Picture;
    // Read only when on is Picture. It may lie outside the picture or between pixels.
    QPointF at;
};

enum class Act { Press, Release, Move, Click, DoubleClick };

// A move carries NoButton; which buttons are held during it follows from the presses and releases
// before.
struct Step {
    Act act;
    Qt::MouseButton button;
    Where where;
};

Step press(Qt::MouseButton button, Where where)
{
    return {Act::Press, button, where};
}
Step release(Qt::MouseButton button, Where where)
{
    return {Act::Release, button, where};
}
Step move(Where where)
{
    return {Act::Move, Qt::NoButton, where};
}
Step click(Where where, Qt::MouseButton button = Qt::LeftButton)
{
    return {Act::Click, button, where};
}
Step doubleClick(Where where)
{
    return {Act::DoubleClick, Qt::LeftButton, where};
}

struct Cell {
    int x;
    int y;
    TImageAttr attr;
};

// Both ends are included: from 0 to 49 gives 50 cells.
std::vector<Cell> inRow(int y, int fromX, int toX, TImageAttr attr)
{
    std::vector<Cell> cells;
    for (int x = fromX; x <= toX; ++x)
        cells.push_back({x, y, attr});
    return cells;
}

std::vector<Cell> inColumn(int x, int fromY, int toY, TImageAttr attr)
{
    std::vector<Cell> cells;
    for (int y = fromY; y <= toY; ++y)
        cells.push_back({x, y, attr});
    return cells;
}

// Joins lists inside a table entry. A cell named twice does no harm, as cellsAre writes the cells
// into a grid and the later one counts.
std::vector<Cell> operator+(std::vector<Cell> a, const std::vector<Cell>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using Flags = std::array<bool, 3>;
// The order is left, right, middle, the same as in ButtonDown, with which Sequence compares these.
constexpr Flags NoFlags{};
constexpr Flags LeftFlag{true, false, false};
constexpr Flags RightFlag{false, true, false};
constexpr Flags MiddleFlag{false, false, true};

// Rows use designated initializers and name just what differs from the defaults. steps and
// repaints must be of equal length, which Sequence asserts first.
struct Row {
    const char* name;
    std::vector<Step> steps;
    // Repaints during each step.
    std::vector<int> repaints;
    // Every other cell stays empty.
    std::vector<Cell> cells = {};
    // The state after the last step. A flag is expected here when its button was not released, or
    // when the release never reached the picture.
    Flags buttonDown = NoFlags;
    // Chosen in the palette, and so shown in the current panel.
    TImageAttr current = iaRandom;
    // When not empty, the first press over the picture also runs a handler that
    // throws, and these steps run while its error box is open.
    std::vector<Step> whileErrorBox = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures in
// place of its raw bytes.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// Counts the picture's repaints between one mouse event and the next, so that a
// QTest call sending several (a double click) counts each.
class RepaintCounter : public QObject {
public:
    explicit RepaintCounter(TfrmKorvel& window)
        : m_window(window)
    {
        // Marked at once, so that what was painted before the counter existed is not counted.
        Probe::markPicture(m_window);
        qApp->installEventFilter(this);
    }
    ~RepaintCounter() override { qApp->removeEventFilter(this); }

    // No further mouse event may follow the last one of a step, so its repaint is collected here.
    // Reading sets the count back to 0 for the next step.
    int take()
    {
        settle();
        return std::exchange(m_count, 0);
    }

protected:
    // A filter sees an event before its receiver does, so a repaint found here belongs to the
    // event before. In a double click the repaint of the first press is thus counted before the
    // second press can paint. Returning false lets the event go on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            settle();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The mark tells only whether there was a repaint, so several between two mouse events count
    // as one. A new mark is set after each count, or the same repaint would be counted again.
    void settle()
    {
        if (Probe::repaintedSinceMark(m_window)) {
            ++m_count;
            Probe::markPicture(m_window);
        }
    }

    TfrmKorvel& m_window;
    int m_count = 0;
};

class PaintingTest : public test::WindowFixture, public testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        // The tables are written for this grid; with another size their coordinates would hit
        // other cells.
        ASSERT_EQ(Probe::width(window), CellsWide);
        ASSERT_EQ(Probe::height(window), CellsHigh);
        // Made after the base SetUp, since it needs the finished window.
        counter = std::make_unique<RepaintCounter>(window);
    }

    QWidget* control(On on) const
    {
        // Without a default label a compiler can warn when a new enumerator is not handled. Random
        // leaves the switch and is served by the last line, so that every path returns a widget.
        switch (on) {
        case On::Picture:
            return window.imgSrc;
        case On::EmptyScrollBox:
            return window.ScrollBox1->viewport();
        case On::Preview:
            return window.sbPreview;
        case On::Current:
            return window.pnCurrent;
        case On::Number0:
            return window.pnNumber0;
        case On::Number4:
            return window.pnNumber4;
        case On::Number6:
            return window.pnNumber6;
        case On::Number8:
            return window.pnNumber8;
        case On::Number9:
            return window.pnNumber9;
        case On::Random:
            break;
        }
        return window.pnRandom;
    }

    QPointF windowPoint(const Where& where) const
    {
        // Mapped as it stands, even when the point is outside the picture or the window, as
        // strokes that leave the window need.
        if (where.on == On::Picture)
            return window.imgSrc->mapTo(&window, where.at);
        QWidget* target = control(where.on);
        QPoint inside = target->rect().center();
        // The viewport's middle may be covered by the picture, so the point is taken halfway
        // between the picture's right edge and the viewport's.
        if (where.on == On::EmptyScrollBox) {
            const int pictureRight = window.imgSrc->geometry().right();
            EXPECT_LT(pictureRight + 1, target->rect().right())
                << "no empty area right of the picture";
            inside.setX((pictureRight + 1 + target->rect().right()) / 2);
        }
        // Makes sure that no other widget lies over the point, which would receive the event in
        // the target's place.
        EXPECT_EQ(window.childAt(target->mapTo(&window, inside)), target);
        return target->mapTo(&window, inside);
    }

    void perform(const Step& step)
    {
        QWindow* handle = window.windowHandle();
        const QPointF p = windowPoint(step.where);
        // True for a position with a fraction, such as (9.6, 9.6), which would lose it on the way
        // through QTest.
        if (p != p.toPoint()) {
            sendBetweenPixels(step, p);
            return;
        }
        // QTest sends a null point to the window's middle instead.
        ASSERT_FALSE(p.toPoint().isNull());
        switch (step.act) {
        case Act::Press:
            QTest::mousePress(handle, step.button, {}, p.toPoint());
            break;
        case Act::Release:
            QTest::mouseRelease(handle, step.button, {}, p.toPoint());
            break;
        case Act::Move:
            QTest::mouseMove(handle, p.toPoint());
            break;
        case Act::Click:
            QTest::mouseClick(handle, step.button, {}, p.toPoint());
            break;
        case Act::DoubleClick:
            QTest::mouseDClick(handle, step.button, {}, p.toPoint());
            break;
        }
    }

    // QTest takes whole pixels only; this goes the same way with a fraction,
    // keeping QTest's button state and clock.
    void sendBetweenPixels(const Step& step, QPointF p)
    {
        QEvent::Type type = QEvent::MouseMove;
        if (step.act == Act::Press) {
            type = QEvent::MouseButtonPress;
            // Set before sending, because the event has to list the new button among those held.
            // It stays set for the moves and presses that follow, until QTest sends the release.
            QTestPrivate::qtestMouseButtons.setFlag(step.button, true);
        } else {
            ASSERT_EQ(step.act, Act::Move) << "only presses and moves go between pixels";
        }
        QWindow* handle = window.windowHandle();
        // Moves QTest's clock on, so this event is later than the one before and the next QTest
        // call continues from it.
        ++QTest::lastMouseTimestamp;
        qt_handleMouseEvent(handle, p, handle->mapToGlobal(p), QTestPrivate::qtestMouseButtons,
                            step.button, type, {}, QTest::lastMouseTimestamp);
        // Lets the event and any repaint it causes be dealt with before the step is counted.
        QApplication::processEvents();
    }

    void throwOnFirstPress()
    {
        // The flag is set before the throw, so just the first press fails; those made while the
        // error box is open or after it go through.
        bindHandler(window.imgSrc, &Image::mouseDown, &window, [this] {
            if (!std::exchange(thrown, true))
                throw std::runtime_error("press handler failed");
        });
    }

    // As a member of the derived class it is destroyed before the base class and its window, so
    // the filter is gone by then.
    std::unique_ptr<RepaintCounter> counter;
    bool thrown = false;
};

// Cells not listed are expected to be empty. The listed ones must lie within the grid, as their
// indices are not checked. The first difference found, row by row from the top, is reported.
testing::AssertionResult cellsAre(const TfrmKorvel& w, const std::vector<Cell>& changed)
{
    std::vector<std::vector<TImageAttr>> want(CellsWide,
                                              std::vector<TImageAttr>(CellsHigh, iaNone));
    for (const Cell& c : changed)
        want[c.x][c.y] = c.attr;
    for (int y = 0; y < CellsHigh; ++y) {
        for (int x = 0; x < CellsWide; ++x) {
            const TImageAttr got = Probe::getAttr(w, x, y);
            if (got != want[x][y])
                return testing::AssertionFailure() << "cell (" << x << ", " << y << ") is "
                                                   << int(got) << ", expected " << int(want[x][y]);
        }
    }
    return testing::AssertionSuccess();
}

TEST_P(PaintingTest, Sequence)
{
    const Row& row = GetParam();
    ASSERT_EQ(row.steps.size(), row.repaints.size());

    std::unique_ptr<test::MessageBoxWatcher> watcher;
    if (!row.whileErrorBox.empty()) {
        throwOnFirstPress();
        // These steps run inside the perform call of the press that throws, while it waits for the
        // box. A release made there happens before that press returns, and a repaint it caused
        // would count towards the same step.
        watcher = std::make_unique<test::MessageBoxWatcher>([this, &row](QMessageBox&) {
            for (const Step& step : row.whileErrorBox)
                perform(step);
        });
    }

    for (std::size_t i = 0; i < row.steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i + 1);
        perform(row.steps[i]);
        // Read after each step, not at the end, so that a repaint too many cannot make up for a
        // missing one elsewhere.
        EXPECT_EQ(counter->take(), row.repaints[i]) << "repaints";
    }

    if (watcher) {
        // Exactly one box: the handler throws once, and nothing else in the row may raise an
        // error.
        EXPECT_EQ(watcher->seen(), 1);
    }
    EXPECT_TRUE(cellsAre(window, row.cells));
    // The preview draws the picture differently, so it is compared with the grid view only while
    // the switch is up.
    if (!window.sbPreview->Down()) {
        EXPECT_TRUE(test::pixelsMatch(Probe::picture(window), gridView()));
    }
    EXPECT_EQ(ButtonDown, row.buttonDown);
    EXPECT_EQ(Probe::currentAttr(window), row.current);
    const test::AttrLooks& looks = test::looksOf(row.current);
    EXPECT_EQ(window.pnCurrent->caption(), QString(QLatin1Char(looks.caption)));
    // Sets the alpha byte, so that the panel's colour can be compared with the opaque one in the
    // table.
    EXPECT_EQ(window.pnCurrent->color() | 0xFF000000, looks.color);
    EXPECT_EQ(window.pnCurrent->fontColor() | 0xFF000000, looks.captionColor);
}

// GoogleTest wants test names that are unique within a suite and made of letters, digits and
// underscores, so the names in the tables have to keep to that.
std::string rowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

constexpr auto L = Qt::LeftButton;
constexpr auto R = Qt::RightButton;
constexpr auto M = Qt::MiddleButton;

// Choosing a digit does not touch the picture, hence 0 repaints, while the preview switch repaints
// it once. iaRandom is the start value, so the Random panel is clicked after another one; alone it
// would prove nothing. In ChoosingKeepsAStaleFlag the release goes astray while the error box is
// open: the left flag stays set, and a click on the palette must not clear it.
const Row PaletteRows[] = {
    {.name = "Number0", .steps = {click(On::Number0)}, .repaints = {0}, .current = ia0},
    {.name = "Number4", .steps = {click(On::Number4)}, .repaints = {0}, .current = ia4},
    {.name = "Number6", .steps = {click(On::Number6)}, .repaints = {0}, .current = ia6},
    {.name = "Number8", .steps = {click(On::Number8)}, .repaints = {0}, .current = ia8},
    {.name = "Number9", .steps = {click(On::Number9)}, .repaints = {0}, .current = ia9},
    {.name = "RandomAfterNumber8",
     .steps = {click(On::Number8), click(On::Random)},
     .repaints = {0, 0}},
    {.name = "RightClickChoosesNothing", .steps = {click(On::Number4, R)}, .repaints = {0}},
    {.name = "MiddleClickChoosesNothing", .steps = {click(On::Number4, M)}, .repaints = {0}},
    {.name = "PressAndReleaseOverDifferentPanels",
     .steps = {press(L, On::Number4), release(L, On::Number6)},
     .repaints = {0, 0}},
    {.name = "CurrentPanelHasNoClick",
     .steps = {click(On::Number4), click(On::Current)},
     .repaints = {0, 0},
     .current = ia4},
    {.name = "ChoosingKeepsAStaleFlag",
     .steps = {press(L, {5, 5}), click(On::Number4)},
     .repaints = {1, 0},
     .cells = {{0, 0, iaRandom}},
     .buttonDown = LeftFlag,
     .current = ia4,
     .whileErrorBox = {release(L, {5, 5})}},
    {.name = "ChoosingInThePreview",
     .steps = {click(On::Preview), click(On::Number9)},
     .repaints = {1, 0},
     .current = ia9},
};

// The first argument is put in front of the test names, as in
// Palette/PaintingTest.Sequence/Number0.
INSTANTIATE_TEST_SUITE_P(Palette, PaintingTest, testing::ValuesIn(PaletteRows), rowName);

// The last cell ends at pixel (499, 79); a press on the closing line at 500 or 80 hits no cell and
// still sets its flag. In LeftWinsOverRightUntilReleased the left drag fills cells 0 to 2, and the
// right press paints cell 2 again, because left is still held. After the left release the move to
// cell 0 erases 1 and 0 but not the cell it starts from, so 2 remains. Moves join their positions
// by lines: from (25, 5) to (25, 150) column 2 is filled down to row 7, though the pointer ends
// below the picture.
const Row PictureRows[] = {
    {.name = "PressAtTopLeftCorner",
     .steps = {press(L, {0, 0})},
     .repaints = {1},
     .cells = {{0, 0, iaRandom}},
     .buttonDown = LeftFlag},
    {.name = "PressAtFirstCellsLastPixel",
     .steps = {press(L, {CellPitch - 1, CellPitch - 1})},
     .repaints = {1},
     .cells = {{0, 0, iaRandom}},
     .buttonDown = LeftFlag},
    {.name = "PressAtSecondColumn",
     .steps = {press(L, {CellPitch, 0})},
     .repaints = {1},
     .cells = {{1, 0, iaRandom}},
     .buttonDown = LeftFlag},
    {.name = "PressAtLastCell",
     .steps = {press(L, {CellPitch * CellsWide - 1, CellPitch* CellsHigh - 1})},
     .repaints = {1},
     .cells = {{CellsWide - 1, CellsHigh - 1, iaRandom}},
     .buttonDown = LeftFlag},
    {.name = "PressOnClosingRightLine",
     .steps = {press(L, {CellPitch * CellsWide, 40})},
     .repaints = {0},
     .buttonDown = LeftFlag},
    {.name = "PressOnClosingBottomLine",
     .steps = {press(L, {250, CellPitch* CellsHigh})},
     .repaints = {0},
     .buttonDown = LeftFlag},
    // Left of the picture is cell -1, so the line from there sets cell 0 alone.
    {.name = "PositionsBetweenPixelsRoundDown",
     .steps = {press(L, {-0.4, 5}), move({9.6, 9.6}), release(L, {-5, 5}),
               press(L, {CellPitch * CellsWide - 0.5, CellPitch* CellsHigh - 0.5})},
     .repaints = {0, 1, 0, 1},
     .cells = {{0, 0, iaRandom}, {CellsWide - 1, CellsHigh - 1, iaRandom}},
     .buttonDown = LeftFlag},
    {.name = "RightPressOnEmptyCellRepaints",
     .steps = {press(R, {15, 15})},
     .repaints = {1},
     .buttonDown = RightFlag},
    {.name = "RightDragErases",
     .steps = {click(On::Number0), press(L, {5, 5}), move({15, 5}), move({25, 5}),
               release(L, {25, 5}), move({15, 5}), press(R, {15, 5}), move({25, 5})},
     .repaints = {0, 1, 1, 1, 0, 0, 1, 1},
     .cells = {{0, 0, ia0}},
     .buttonDown = RightFlag,
     .current = ia0},
    {.name = "LeftWinsOverRightUntilReleased",
     .steps = {press(L, {5, 5}), move({15, 5}), move({25, 5}), press(R, {25, 5}),
               release(L, {25, 5}), move({5, 5})},
     .repaints = {1, 1, 1, 1, 0, 1},
     .cells = {{2, 0, iaRandom}},
     .buttonDown = RightFlag},
    {.name = "MiddleAloneDoesNothing",
     .steps = {press(M, {5, 5}), move({15, 5})},
     .repaints = {0, 0},
     .buttonDown = MiddleFlag},
    {.name = "MiddleDuringLeftDragPaints",
     .steps = {click(On::Number9), press(L, {5, 5}), move({15, 5}), press(M, {15, 5}),
               release(M, {15, 5}), move({25, 5})},
     .repaints = {0, 1, 1, 1, 0, 1},
     .cells = {{0, 0, ia9}, {1, 0, ia9}, {2, 0, ia9}},
     .buttonDown = LeftFlag,
     .current = ia9},
    // Lines between positions outside set the cells they cross inside.
    {.name = "DragLeavingAndReenteringPaintsInsideOnly",
     .steps = {press(L, {5, 5}), move({15, 5}), move({-30, -30}), move({25, 5}), move({25, 150}),
               move({35, 150}), move({35, 5}), move({CellPitch * CellsWide, 5})},
     .repaints = {1, 1, 0, 1, 1, 0, 1, 1},
     .cells = inRow(0, 0, CellsWide - 1, iaRandom) + inColumn(2, 1, 7, iaRandom)
         + inColumn(3, 1, 7, iaRandom),
     .buttonDown = LeftFlag},
    {.name = "ReleaseOutsideWindowEndsStroke",
     .steps = {press(L, {5, 5}), move({15, 5}), move({-30, -30}), release(L, {-30, -30}),
               move({25, 5}), move({35, 5})},
     .repaints = {1, 1, 0, 0, 0, 0},
     .cells = {{0, 0, iaRandom}, {1, 0, iaRandom}}},
    {.name = "DragFromEmptyScrollBoxPaintsNothing",
     .steps = {press(L, On::EmptyScrollBox), move({15, 5}), move({5, 5}), release(L, {5, 5})},
     .repaints = {0, 0, 0, 0}},
    {.name = "DragInPreviewChangesNothing",
     .steps = {click(On::Preview), press(L, {5, 5}), move({15, 5}), move({25, 5})},
     .repaints = {1, 0, 0, 0}},
    {.name = "RightPressInPreviewSetsNoFlag",
     .steps = {click(On::Preview), press(R, {15, 15})},
     .repaints = {1, 0}},
    {.name = "PaintingAfterPreviewNeedsNewPress",
     .steps = {click(On::Preview), press(L, {5, 5}), move({15, 5}), release(L, {15, 5}),
               click(On::Preview), move({25, 5}), press(L, {25, 5})},
     .repaints = {1, 0, 0, 0, 1, 0, 1},
     .cells = {{2, 0, iaRandom}},
     .buttonDown = LeftFlag},
    {.name = "DoubleClickPaintsOnEachPress",
     .steps = {doubleClick({15, 15})},
     .repaints = {2},
     .cells = {{1, 1, iaRandom}}},
    {.name = "LostReleaseThenMovePaintsNothing",
     .steps = {press(L, {5, 5}), move({15, 5}), move({25, 5})},
     .repaints = {1, 0, 0},
     .cells = {{0, 0, iaRandom}},
     .whileErrorBox = {release(L, {5, 5})}},
    // No move in between, so the press alone has to drop the stale flag.
    {.name = "LostReleaseThenRightPressErases",
     .steps = {press(L, {5, 5}), press(R, {5, 5})},
     .repaints = {1, 1},
     .buttonDown = RightFlag,
     .whileErrorBox = {release(L, {5, 5})}},
    // Nor may a lost release draw a line from the old stroke to the next press.
    {.name = "LostReleaseThenPressStartsAfresh",
     .steps = {press(L, {5, 5}), press(L, {155, 5})},
     .repaints = {1, 1},
     .cells = {{0, 0, iaRandom}, {15, 0, iaRandom}},
     .buttonDown = LeftFlag,
     .whileErrorBox = {release(L, {5, 5})}},
    {.name = "ReleaseInPreviewClearsLostRelease",
     .steps = {press(L, {5, 5}), click(On::Preview), press(L, {15, 5}), release(L, {15, 5})},
     .repaints = {1, 1, 0, 0},
     .cells = {{0, 0, iaRandom}},
     .whileErrorBox = {release(L, {5, 5})}},
};

// The same test body as for the palette table; the other prefix keeps the two sets of names apart.
INSTANTIATE_TEST_SUITE_P(Picture, PaintingTest, testing::ValuesIn(PictureRows), rowName);

using PaintingTagTest = PaintingTest;

// Tags that no palette panel has choose the random digits.
TEST_F(PaintingTagTest, UnknownTagChoosesRandom)
{
    // Choosing 4 first makes the later iaRandom a change and not just the start value. This is a
    // plain test on a parameterised fixture, so GetParam must not be called in it.
    perform(click(On::Number4));
    window.pnNumber6->setTag(5);
    perform(click(On::Number6));

    EXPECT_EQ(Probe::currentAttr(window), iaRandom);
    // The current panel still takes its caption and colour from the panel clicked, here that of
    // the 6; the tag decides the digit alone.
    EXPECT_EQ(window.pnCurrent->caption(), QString(QLatin1Char(test::looksOf(ia6).caption)));
    EXPECT_EQ(window.pnCurrent->color() | 0xFF000000, test::looksOf(ia6).color);
}

} // namespace
} // namespace korvel
