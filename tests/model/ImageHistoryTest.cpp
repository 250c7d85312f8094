/*
 * Checks undo and redo in ImageHistory, using a small Picture that owns the store and the shown
 * size. A step is whatever changes between begin and end, and undo and redo write the cells and
 * size straight back into the picture. The store may be larger than the shown size, so several
 * tests also look at the hidden cells. Others check which steps are recorded, what they cost in
 * bytes and which are dropped once a limit is reached.
 */
#include "model/ImageHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace korvel;

namespace {

// The store and the size, as the window holds them.
struct Picture {
    // Indexed by column, then row. Shrinking the picture keeps the cells outside the new size
    // here, hidden, so the store can be larger than width by height.
    TImageData data;
    std::int32_t width = 0;
    std::int32_t height = 0;

    Picture(std::int32_t w, std::int32_t h) { resize(w, h); }
    void resize(std::int32_t w, std::int32_t h)
    {
        ResizeImageData(data, w, h);
        width = w;
        height = h;
    }
    void set(std::int32_t x, std::int32_t y, TImageAttr attr)
    {
        SetAttr(data, width, height, x, y, attr);
    }
    // Reads the store without looking at the shown size, so it reaches hidden cells too; the
    // position must lie within the store.
    TImageAttr at(std::int32_t x, std::int32_t y) const { return data[x][y]; }
};

// begin has to come before the change, because the history needs the picture as it was to find
// what differs at end.
void step(ImageHistory& history, Picture& picture, const std::function<void(Picture&)>& change)
{
    history.begin(picture.data, picture.width, picture.height);
    change(picture);
    history.end(picture.data, picture.width, picture.height);
}

// Gives false and leaves the picture alone when there is no step to go back to, or while a step is
// still open.
bool undo(ImageHistory& history, Picture& p)
{
    return history.undo(p.data, p.width, p.height);
}

bool redo(ImageHistory& history, Picture& p)
{
    return history.redo(p.data, p.width, p.height);
}

// Every cell of a w x h picture, shown or hidden, as the window stores them.
void paintAll(Picture& p, TImageAttr attr)
{
    // The bounds are the shown size, so cells hidden beyond it keep what they hold.
    for (std::int32_t x = 0; x < p.width; ++x)
        for (std::int32_t y = 0; y < p.height; ++y)
            p.set(x, y, attr);
}

} // namespace

TEST(ImageHistory, StepsGoBackAndForth)
{
    struct Row {
        const char* name;
        std::function<void(Picture&)> change;
    };
    const Row rows[] = {
        {"a few cells",
         [](Picture& p) { p.set(1, 1, ia8), p.set(49, 7, iaRandom), p.set(2, 1, iaNone); }},
        {"every cell", [](Picture& p) { paintAll(p, ia4); }},
        {"clear", [](Picture& p) { ClearImage(p.data); }},
        {"narrower", [](Picture& p) { p.resize(5, 8); }},
        {"grown past the store", [](Picture& p) { p.resize(120, 30); }},
        {"grown and painted", [](Picture& p) { p.resize(120, 30), p.set(119, 29, ia9); }},
        {"nothing shown", [](Picture& p) { p.resize(0, 8); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Picture picture(50, 8);
        picture.set(2, 1, ia0);
        picture.set(30, 5, ia6);
        const Picture before = picture;
        ImageHistory history;
        step(history, picture, row.change);
        const Picture after = picture;
        ASSERT_EQ(history.stepCount(), 1u);

        ASSERT_TRUE(undo(history, picture));
        EXPECT_EQ(picture.width, before.width);
        EXPECT_EQ(picture.height, before.height);
        // Only the old shown size is compared, since undoing a growth to 120 by 30 may leave the
        // store larger than it was.
        for (std::int32_t x = 0; x < before.width; ++x)
            for (std::int32_t y = 0; y < before.height; ++y)
                ASSERT_EQ(picture.at(x, y), before.at(x, y)) << x << ", " << y;
        EXPECT_FALSE(undo(history, picture));

        ASSERT_TRUE(redo(history, picture));
        EXPECT_EQ(picture.width, after.width);
        EXPECT_EQ(picture.height, after.height);
        // After redo the whole store counts, cells outside the shown size included.
        for (std::size_t x = 0; x < after.data.size(); ++x)
            for (std::size_t y = 0; y < after.data[x].size(); ++y)
                ASSERT_EQ(picture.data[x][y], after.data[x][y]) << x << ", " << y;
        EXPECT_FALSE(redo(history, picture));
    }
}

TEST(ImageHistory, UndoAcrossASizeChangeBringsHiddenCellsBack)
{
    Picture picture(50, 8);
    ImageHistory history;
    step(history, picture, [](Picture& p) { p.set(40, 6, ia9); });
    step(history, picture, [](Picture& p) { p.resize(5, 3); });
    // ClearImage is given the store without a size. The two undos take back this clear and the
    // shrink, so the cell at (40, 6), hidden when the picture was cleared, has to return.
    step(history, picture, [](Picture& p) { ClearImage(p.data); });
    ASSERT_TRUE(undo(history, picture));
    ASSERT_TRUE(undo(history, picture));
    EXPECT_EQ(picture.width, 50);
    EXPECT_EQ(picture.height, 8);
    EXPECT_EQ(picture.at(40, 6), ia9);
}

TEST(ImageHistory, NothingChangedRecordsNoStep)
{
    struct Row {
        const char* name;
        // What cell (2, 1) holds before the step.
        TImageAttr start;
        std::function<void(Picture&)> change;
    };
    // What counts is the difference between begin and end, not the calls in between: 50 by 8 to 5
    // by 3 and back is no step.
    const Row rows[] = {
        {"untouched", ia0, [](Picture&) {}},
        {"cell set to what it held", ia0, [](Picture& p) { p.set(2, 1, ia0); }},
        {"painted and erased", ia0, [](Picture& p) { p.set(3, 3, ia8), p.set(3, 3, iaNone); }},
        {"resized and back", ia0, [](Picture& p) { p.resize(5, 3), p.resize(50, 8); }},
        {"clear of an empty picture", iaNone, [](Picture& p) { ClearImage(p.data); }},
    };
    for (const Row& row : rows) {
        Picture picture(50, 8);
        picture.set(2, 1, row.start);
        ImageHistory history;
        step(history, picture, row.change);
        EXPECT_EQ(history.stepCount(), 0u) << row.name;
        EXPECT_FALSE(history.canUndo()) << row.name;
    }
}

TEST(ImageHistory, NewStepAfterUndoDropsTheStepsUndone)
{
    Picture picture(10, 10);
    ImageHistory history;
    for (std::int32_t x = 0; x < 3; ++x)
        step(history, picture, [x](Picture& p) { p.set(x, 0, ia8); });
    ASSERT_TRUE(undo(history, picture));
    ASSERT_TRUE(undo(history, picture));
    step(history, picture, [](Picture& p) { p.set(5, 5, ia6); });
    // Three steps less two undone leave one, and the new one makes two. The undone steps can no
    // longer be redone.
    EXPECT_EQ(history.stepCount(), 2u);
    EXPECT_FALSE(redo(history, picture));
    ASSERT_TRUE(undo(history, picture));
    EXPECT_EQ(picture.at(5, 5), iaNone);
    EXPECT_EQ(picture.at(0, 0), ia8);
    EXPECT_EQ(picture.at(1, 0), iaNone);
}

TEST(ImageHistory, BegunStepGoesOnUntilEndedAndBlocksUndo)
{
    Picture picture(10, 10);
    ImageHistory history;
    step(history, picture, [](Picture& p) { p.set(0, 0, ia8); });
    history.begin(picture.data, picture.width, picture.height);
    picture.resize(6, 10);
    // A begin while a step is open neither starts another nor moves its starting point: the undo
    // below goes back to a width of 10, not 6.
    history.begin(picture.data, picture.width, picture.height);
    // Refused although an earlier finished step exists, because a step is open.
    EXPECT_FALSE(undo(history, picture));
    picture.resize(60, 10);
    history.end(picture.data, picture.width, picture.height);
    EXPECT_EQ(history.stepCount(), 2u);
    ASSERT_TRUE(undo(history, picture));
    EXPECT_EQ(picture.width, 10);
}

TEST(ImageHistory, BoundedInStepsAndBytesOldestFirst)
{
    ImageHistory history;
    Picture picture(100, 100);
    // Each step paints a cell of its own, so none is empty: step 100 goes to (0, 1), after (0, 0)
    // to (99, 0).
    for (int i = 0; i < 101; ++i)
        step(history, picture, [i](Picture& p) { p.set(i % 100, i / 100, ia8); });
    EXPECT_EQ(history.stepCount(), ImageHistory::MaxSteps);
    std::size_t undone = 0;
    while (undo(history, picture))
        ++undone;
    EXPECT_EQ(undone, ImageHistory::MaxSteps);
    // The step that painted this cell was dropped, so no undo can take the paint back, while (1,
    // 0) belongs to the oldest step kept.
    EXPECT_EQ(picture.at(0, 0), ia8) << "the oldest step went first";
    EXPECT_EQ(picture.at(1, 0), iaNone);

    // Whole-store steps of the largest picture: a megabyte each.
    ImageHistory big;
    Picture largest(1000, 1000);
    // Switching between ia8 and iaNone makes each pass change the full million cells. Eighty steps
    // are fewer than the step limit, so only the byte limit can drop some.
    for (int i = 0; i < 80; ++i)
        step(big, largest, [i](Picture& p) { paintAll(p, i % 2 ? iaNone : ia8); });
    EXPECT_LE(big.byteCount(), ImageHistory::MaxBytes);
    EXPECT_GE(big.stepCount(), 60u);
    EXPECT_LT(big.stepCount(), 80u);
}

TEST(ImageHistory, AFewCellsCostLittle)
{
    ImageHistory history;
    Picture picture(1000, 1000);
    // The cells lie in opposite corners, so keeping the rectangle around them would cost a million
    // cells; under 1024 bytes means that only the changed ones are kept.
    step(history, picture, [](Picture& p) { p.set(999, 999, ia8), p.set(0, 0, ia4); });
    EXPECT_LT(history.byteCount(), 1024u);
}

// A step copies and compares only the shown size and the painted cells; hidden
// cells of a store grown once must still come back whole.
TEST(ImageHistory, StepsOnAGrownStoreBringBackEveryHiddenCell)
{
    struct Row {
        const char* name;
        std::function<void(Picture&)> change;
    };
    // Two rows change cells that are hidden both at begin and at end. The one at (280, 35) lies
    // outside 50 by 8, so comparing just the shown cells would miss it.
    const Row rows[] = {
        {"a shown cell", [](Picture& p) { p.set(1, 1, ia8); }},
        {"clear", [](Picture& p) { ClearImage(p.data); }},
        {"revealed and erased, then hidden again",
         [](Picture& p) { p.resize(100, 8), p.set(60, 2, iaNone), p.resize(50, 8); }},
        {"painted far while grown, then hidden",
         [](Picture& p) { p.resize(300, 40), p.set(280, 35, ia4), p.resize(50, 8); }},
        {"grown over the hidden cells", [](Picture& p) { p.resize(300, 40), paintAll(p, ia6); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Picture picture(300, 40);
        picture.set(250, 30, ia9);
        picture.set(60, 2, ia0);
        // Hides the cells at (250, 30) and (60, 2) while the store stays 300 by 40.
        picture.resize(50, 8);
        picture.set(2, 1, ia0);
        const Picture before = picture;
        ImageHistory history;
        step(history, picture, row.change);
        const Picture after = picture;

        ASSERT_TRUE(undo(history, picture));
        // Compares complete stores, so their dimensions must match as well as the hidden cells.
        EXPECT_EQ(picture.data, before.data);
        EXPECT_EQ(picture.width, before.width);
        ASSERT_TRUE(redo(history, picture));
        EXPECT_EQ(picture.data, after.data);
        EXPECT_EQ(picture.width, after.width);
    }
}

TEST(ImageHistory, AStoreGrownOnceCostsAStepNothingMore)
{
    // Both pictures show 100 by 100 when the step begins and differ only in how wide their store
    // once was. Painting 10000 cells must then cost exactly the same number of bytes.
    const auto strokeBytes = [](std::int32_t grownTo) {
        Picture picture(grownTo, 100);
        picture.resize(100, 100);
        ImageHistory history;
        step(history, picture, [](Picture& p) { paintAll(p, ia8); });
        return history.byteCount();
    };
    EXPECT_EQ(strokeBytes(1000), strokeBytes(100));
}
