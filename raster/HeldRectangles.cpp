/*
 * Delays drawing so that pixels a later run covers need not be written first. Starting a run, or
 * write, ends the current one: that settles the fill and the row held before it, then writes all
 * the run's rows but its bottom one, which waits in turn.
 */
#include "raster/HeldRectangles.h"

#include "raster/PixelFill.h"
#include "raster/PixelRows.h"

#include <cstdint>
#include <cstring>

namespace korvel {

void HeldRectangles::startRun(const PixelRect& rect, QRgb brush, QRgb pen)
{
    endRun();
    m_inRun = true;
    m_run = {rect.top, rect.bottom, rect.left, rect.right, m_image.width(), pen};
    // On a cache line, as the bitmap's rows are.
    const std::size_t size = static_cast<std::size_t>(m_image.width()) + PieceSlack + 16;
    if (m_middleRow.size() < size)
        m_middleRow.resize(size);
    // The negated address gives the distance to the next 64-byte boundary: 16 bytes past one, 12
    // pixels are skipped, and never more than the 15 that size allows for.
    m_middle = m_middleRow.data()
        + (-reinterpret_cast<std::uintptr_t>(m_middleRow.data()) / sizeof(QRgb) % 16);
    m_middle[rect.left] = pen;
    putCell(rect, brush, pen);
}

// The fill rows the run still covers, the row held back from the run before
// unless this run covers it, then this run, whose bottom row is held back in
// its turn.
void HeldRectangles::endRun()
{
    if (!m_inRun)
        return;
    m_inRun = false;
    const Run& run = m_run;
    // A full-width run over rows 0 to 10 moves the fill's start from 0 to 11. A narrower or lower
    // run forces the fill out now, as written later it would overwrite the run.
    if (m_filled) {
        if (run.left == 0 && run.right == run.imageWidth && run.top <= m_fillFrom)
            m_fillFrom = std::max(m_fillFrom, run.bottom);
        else
            writeFill();
    }
    const bool coversHeldRow = m_holdsRow && run.left <= m_heldRow.left
        && run.right >= m_heldRow.right && run.top <= m_heldRow.top && m_heldRow.top < run.bottom;
    if (m_holdsRow && !coversHeldRow)
        writeHeldRow();
    m_holdsRow = false;
    const PixelRows rows(m_image);
    const int width = run.right - run.left;
    const int last = run.bottom - 1;
    // A one-row run writes nothing here, its only row being held back.
    if (last > run.top)
        fillPixels(rows[run.top] + run.left, width, run.pen);
    for (int y = run.top + 1; y < last; ++y)
        std::memcpy(rows[y] + run.left, m_middle + run.left,
                    sizeof(QRgb) * static_cast<std::size_t>(width));
    m_holdsRow = true;
    m_heldRow = run;
    m_heldRow.top = last;
}

void HeldRectangles::writeHeldRow()
{
    fillPixels(PixelRows(m_image)[m_heldRow.top] + m_heldRow.left, m_heldRow.right - m_heldRow.left,
               m_heldRow.pen);
    m_holdsRow = false;
}

void HeldRectangles::writeFill()
{
    const PixelRows rows(m_image);
    for (int y = m_fillFrom; y < m_image.height(); ++y)
        fillPixels(rows[y], m_image.width(), m_fillColor);
    m_filled = false;
}

void HeldRectangles::write()
{
    endRun();
    if (m_holdsRow)
        writeHeldRow();
    // Safe after the held row, as a fill still held starts below it.
    if (m_filled)
        writeFill();
}

} // namespace korvel
