/*
 * Drags the mouse over a 30 by 30 grid and checks that a stroke paints or erases every cell on the
 * line between two reported positions, however far apart they are. Helpers build the mouse steps
 * and the expected sets of cells, and a Row joins them with a count of repaints. The test body
 * performs the steps one by one, comparing the screen with the picture after each, and checks the
 * repaints, the cells and the button flags at the end.
 */
#include "app/UMain.h"
#include "platform/Image.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/WindowFixture.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// A 30 x 30 grid: room for long lines in every direction.
constexpr int Side = 30;

enum class Act { Press, Move, Release };

struct Step {
    Act act;
    Qt::MouseButton button;
    QPoint at; // picture pixels
};

Step press(Qt::MouseButton button, QPoint at)
{
    return {Act::Press, button, at};
}
Step move(QPoint at)
{
    // perform does not read the button of a move; which one is held follows from the presses
    // before it.
    return {Act::Move, Qt::NoButton, at};
}
Step release(Qt::MouseButton button, QPoint at)
{
    return {Act::Release, button, at};
}

using Cells = std::set<std::pair<int, int>>;

// Both ends are included, so 0 to 29 is a full row of 30 cells.
Cells rowOf(int y, int fromX, int toX)
{
    Cells cells;
    for (int x = fromX; x <= toX; ++x)
        cells.insert({x, y});
    return cells;
}
Cells columnOf(int x, int fromY, int toY)
{
    Cells cells;
    for (int y = fromY; y <= toY; ++y)
        cells.insert({x, y});
    return cells;
}
Cells diagonalTo(int last)
{
    Cells cells;
    for (int i = 0; i <= last; ++i)
        cells.insert({i, i});
    return cells;
}
// A union, so a shared cell counts once: a row and a column of 16 cells that meet in a corner make
// 31.
Cells operator+(Cells a, const Cells& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Each step along x takes 16 or 95 pixels.
std::vector<Step> dragAlong(QPoint start, QPoint step, int count)
{
    // The release comes where the last move ended and adds no line. From x = 5 a step of 16
    // reaches 21 and jumps over cell 1; 18 of them end at 293 and three of 95 at 290, both in cell
    // 29.
    std::vector<Step> steps{press(Qt::LeftButton, start)};
    QPoint at = start;
    for (int i = 0; i < count; ++i)
        steps.push_back(move(at += step));
    steps.push_back(release(Qt::LeftButton, at));
    return steps;
}

struct Row {
    const char* name;
    // Set to ia8 before the first step.
    Cells before;
    std::vector<Step> steps;
    // Afterwards: the cells that hold a painted attribute; all others are empty.
    Cells painted;
    // Repaints in all.
    int repaints;
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// A press repaints once, and so does a move that sets cells; a release does not. So 18 moves give
// 19, and OutsideAndBack gives 2, as its two moves that end outside the picture add none.
const Row Rows[] = {
    {"Horizontal16", {}, dragAlong({5, 5}, {16, 0}, 18), rowOf(0, 0, 29), 19},
    {"Horizontal95", {}, dragAlong({5, 5}, {95, 0}, 3), rowOf(0, 0, 29), 4},
    {"Vertical16Upwards", {}, dragAlong({45, 295}, {0, -16}, 18), columnOf(4, 0, 29), 19},
    {"Vertical95", {}, dragAlong({5, 5}, {0, 95}, 3), columnOf(0, 0, 29), 4},
    {"Diagonal16", {}, dragAlong({5, 5}, {16, 16}, 18), diagonalTo(29), 19},
    {"Diagonal95", {}, dragAlong({5, 5}, {95, 95}, 3), diagonalTo(29), 4},
    // Each line goes on from the last reported position, not from the press.
    {"Bent",
     {},
     {press(Qt::LeftButton, {5, 5}), move({155, 5}), move({155, 155}),
      release(Qt::LeftButton, {155, 155})},
     rowOf(0, 0, 15) + columnOf(15, 0, 15),
     3},
    {"MoveWithinOneCellSetsItAgain",
     {},
     {press(Qt::LeftButton, {2, 2}), move({7, 7}), move({8, 8}), release(Qt::LeftButton, {8, 8})},
     {{0, 0}},
     3},
    {"OutsideAndBack",
     {},
     {press(Qt::LeftButton, {5, 5}), move({-95, 5}), move({-95, 55}), move({55, 55}),
      release(Qt::LeftButton, {55, 55})},
     rowOf(5, 0, 5) + Cells{{0, 0}},
     2},
    {"RightErasesAlongTheLine",
     rowOf(2, 0, 29),
     {press(Qt::RightButton, {5, 25}), move({295, 25}), release(Qt::RightButton, {295, 25})},
     {},
     2},
    // The right press goes on with the left button's attribute; after the left
    // release, the right button erases from the last position on, that cell left out.
    {"OtherButtonMidStroke",
     {},
     {press(Qt::LeftButton, {5, 5}), move({55, 5}), press(Qt::RightButton, {155, 5}),
      release(Qt::LeftButton, {155, 5}), move({105, 5}), release(Qt::RightButton, {105, 5})},
     rowOf(0, 0, 9) + Cells{{15, 0}},
     4},
    // A stroke ends with its last button: a new press starts a new line.
    {"NewStrokeStartsAtItsPress",
     {},
     {press(Qt::LeftButton, {5, 5}), release(Qt::LeftButton, {5, 5}),
      press(Qt::LeftButton, {155, 155}), move({165, 155}), release(Qt::LeftButton, {165, 155})},
     {{0, 0}, {15, 15}, {16, 15}},
     3},
};

class StrokeTest : public test::WindowFixture, public testing::WithParamInterface<Row> {
protected:
    // Large enough to show the picture's 301 by 301 pixels, which the test reads back from the
    // screen.
    StrokeTest() { window.resize(700, 600); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        Probe::setImageSize(window, Side, Side);
    }

    void perform(const Step& step)
    {
        // Events go to the native window, so Qt picks the widget as it does for a real mouse, and
        // a drag that leaves the picture still reaches it while a button is down.
        QWindow* handle = window.windowHandle();
        const QPoint p = window.imgSrc->mapTo(&window, step.at);
        switch (step.act) {
        case Act::Press:
            QTest::mousePress(handle, step.button, {}, p);
            break;
        case Act::Move:
            QTest::mouseMove(handle, p);
            break;
        case Act::Release:
            QTest::mouseRelease(handle, step.button, {}, p);
            break;
        }
    }
};

TEST_P(StrokeTest, SetsEveryCellAlongTheLines)
{
    const Row& row = GetParam();
    for (const auto& [x, y] : row.before)
        Probe::setAttr(window, x, y, ia8);
    int repaints = 0;
    for (const Step& step : row.steps) {
        Probe::markPicture(window);
        perform(step);
        // Adds 1 at most for each step, however often it drew.
        repaints += Probe::repaintedSinceMark(window);
        // Only the part a step changed is shown anew; the rest must already be right.
        QCoreApplication::processEvents();
        const QImage picture = Probe::picture(window);
        // Cuts the picture's area out of a grab of the window, so a step that changed the bitmap
        // but updated too small an area fails here.
        const QImage screen = window.screen()
                                  ->grabWindow(window.winId())
                                  .toImage()
                                  .copy({window.imgSrc->mapTo(&window, QPoint()), picture.size()});
        ASSERT_TRUE(test::pixelsMatch(screen, [&](int x, int y) { return picture.pixel(x, y); }))
            << "on the screen";
    }
    EXPECT_EQ(repaints, row.repaints);
    // Tells painted cells from empty ones only; which attribute they hold is not compared.
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            EXPECT_EQ(Probe::getAttr(window, x, y) != iaNone, row.painted.count({x, y}) == 1)
                << "cell (" << x << ", " << y << ")";
    // The flags are global, so a button still down after the last release would outlive this
    // window.
    EXPECT_EQ(ButtonDown, (std::array<bool, 3>{}));
}

std::string rowName(const testing::TestParamInfo<Row>& row)
{
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Lines, StrokeTest, testing::ValuesIn(Rows), rowName);

} // namespace
} // namespace korvel
