/*
 * Turns the difference between two states of the cell store into a step that can be replayed both
 * ways. begin copies the reachable cells into m_start; end compares that copy with the store and
 * hands the step to push, which cuts off undone steps and applies the limits. undo and redo move
 * m_next by one and share flip, then set the size belonging to their side. Edits to the store
 * belong between begin and end, since flipping works only on the exact state beside the step.
 */
#include "model/ImageHistory.h"

#include <algorithm>

namespace korvel {

namespace {

TImageAttr cellOf(const TImageData& data, std::size_t x, std::size_t y)
{
    return x < data.size() && y < data[x].size() ? data[x][y] : iaNone;
}

// The shown size, widened to the painted cells and kept within the store.
CellExtent reachOf(const TImageData& data, std::int32_t width, std::int32_t height,
                   CellExtent painted)
{
    // The first column's length stands for all of them, as ResizeImageData leaves every column
    // equally long; begin's copy relies on that.
    const std::size_t storeRows = data.empty() ? 0 : data.front().size();
    return {
        std::min(std::max(static_cast<std::size_t>(std::max(width, 0)), painted.columns),
                 data.size()),
        std::min(std::max(static_cast<std::size_t>(std::max(height, 0)), painted.rows), storeRows)};
}

} // namespace

// Cells painted past the copied area were empty when the step began, so they read as iaNone.
TImageAttr ImageHistory::Start::at(std::size_t x, std::size_t y) const
{
    return x < columns && y < rows ? static_cast<TImageAttr>(cells[x * rows + y]) : iaNone;
}

// Counts capacity, the memory really held. The figure must stay the same while a step is stored,
// because push subtracts what it once added.
std::size_t ImageHistory::Step::bytes() const
{
    return sizeof(Step) + changes.capacity() * sizeof(CellChange) + flips.capacity();
}

void ImageHistory::begin(const TImageData& data, std::int32_t width, std::int32_t height)
{
    if (m_start)
        return;
    const CellExtent reach = reachOf(data, width, height, PaintedExtent(data));
    Start start{std::vector<std::uint8_t>(reach.columns * reach.rows), reach.columns, reach.rows,
                width, height};
    for (std::size_t x = 0; x < reach.columns; ++x)
        std::copy_n(data[x].begin(), reach.rows,
                    start.cells.begin() + static_cast<std::ptrdiff_t>(x * reach.rows));
    m_start = std::move(start);
}

void ImageHistory::end(const TImageData& data, std::int32_t width, std::int32_t height)
{
    if (!m_start)
        return;
    // Taken out before comparing, so the step is over on every path, even when nothing changed;
    // undo and redo refuse while m_start is set.
    const Start start = std::move(*m_start);
    m_start.reset();

    const CellExtent painted = PaintedExtent(data);
    const std::size_t columns = std::max(start.columns, painted.columns);
    const std::size_t rows = std::max(start.rows, painted.rows);
    Step step{start.width, start.height, width, height, {}, {}, 0, 0};
    // Past this many places, one byte for every cell of the store is smaller.
    const std::size_t listLimit = columns * rows / sizeof(CellChange);
    bool whole = false;
    for (std::size_t x = 0; x < columns && !whole; ++x) {
        for (std::size_t y = 0; y < rows; ++y) {
            // For example ia4 (2) turned into ia9 (5) gives 7, and 5 ^ 7 is 2 again.
            const auto change = static_cast<std::uint8_t>(start.at(x, y) ^ cellOf(data, x, y));
            if (change == 0)
                continue;
            // With a six-byte CellChange, 100 x 60 cells allow 1000 places; the 1001st change
            // switches to 6000 flip bytes.
            if (step.changes.size() == listLimit) {
                whole = true;
                break;
            }
            step.changes.push_back(
                {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), change});
        }
    }
    if (whole) {
        step.changes = std::vector<CellChange>();
        step.columns = static_cast<std::int32_t>(columns);
        step.rows = static_cast<std::int32_t>(rows);
        step.flips.resize(columns * rows);
        for (std::size_t x = 0; x < columns; ++x)
            for (std::size_t y = 0; y < rows; ++y)
                step.flips[x * rows + y]
                    = static_cast<std::uint8_t>(start.at(x, y) ^ cellOf(data, x, y));
    } else {
        step.changes.shrink_to_fit();
    }
    // A size change alone is still recorded, with both vectors empty.
    if (step.changes.empty() && step.flips.empty() && width == start.width
        && height == start.height)
        return;
    push(std::move(step));
}

void ImageHistory::push(Step step)
{
    // The undone steps' bytes are taken off while those steps still exist to be measured.
    for (std::size_t i = m_next; i < m_steps.size(); ++i)
        m_bytes -= m_steps[i].bytes();
    m_steps.resize(m_next);
    m_bytes += step.bytes();
    m_steps.push_back(std::move(step));
    std::size_t dropped = 0;
    // The oldest steps go first, and the newest stays even if it alone exceeds MaxBytes. A 101st
    // step drops one, leaving m_next at 100.
    while (m_steps.size() - dropped > 1
           && (m_steps.size() - dropped > MaxSteps || m_bytes > MaxBytes))
        m_bytes -= m_steps[dropped++].bytes();
    m_steps.erase(m_steps.begin(), m_steps.begin() + static_cast<std::ptrdiff_t>(dropped));
    m_next = m_steps.size();
}

void ImageHistory::flip(const Step& step, TImageData& data)
{
    // A step may reach cells the store has not grown to yet, after an undo of
    // the step that grew it; those are empty on one side of the step.
    const std::size_t columns = step.flips.empty() ? 0 : static_cast<std::size_t>(step.columns);
    const std::size_t rows = static_cast<std::size_t>(step.rows);
    std::size_t needColumns = columns, needRows = rows;
    for (const CellChange& c : step.changes) {
        needColumns = std::max(needColumns, std::size_t{c.x} + 1);
        needRows = std::max(needRows, std::size_t{c.y} + 1);
    }
    // The cells below are indexed unchecked, so the store must grow first: a change at x = 120
    // needs 121 columns.
    ResizeImageData(data, static_cast<std::int32_t>(needColumns),
                    static_cast<std::int32_t>(needRows));
    for (const CellChange& c : step.changes)
        data[c.x][c.y] = static_cast<TImageAttr>(data[c.x][c.y] ^ c.flip);
    for (std::size_t x = 0; x < columns; ++x)
        for (std::size_t y = 0; y < rows; ++y)
            data[x][y] = static_cast<TImageAttr>(data[x][y] ^ step.flips[x * rows + y]);
}

bool ImageHistory::undo(TImageData& data, std::int32_t& width, std::int32_t& height)
{
    if (m_start || !canUndo())
        return false;
    // With m_next at 3, undo takes step 2 and leaves 2; redo then takes step 2 again and returns
    // to 3.
    const Step& step = m_steps[--m_next];
    flip(step, data);
    width = step.widthBefore;
    height = step.heightBefore;
    ResizeImageData(data, width, height);
    return true;
}

bool ImageHistory::redo(TImageData& data, std::int32_t& width, std::int32_t& height)
{
    if (m_start || !canRedo())
        return false;
    const Step& step = m_steps[m_next++];
    flip(step, data);
    width = step.widthAfter;
    height = step.heightAfter;
    ResizeImageData(data, width, height);
    return true;
}

} // namespace korvel
