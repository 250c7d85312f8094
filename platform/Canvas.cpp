#include "platform/Canvas.h"

#include "platform/FloodFill.h"
#include "platform/Fonts.h"
#include "platform/ImageRows.h"
#include "platform/TextOut.h"

#include <QFontMetrics>

#include <algorithm>

namespace korvel {

namespace {

PixelRect clipped(const PixelRect& r, const QImage& image)
{
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, image.width()),
            std::min(r.bottom, image.height())};
}

} // namespace

// A new surface's font has the system's default size, as a new font does.
Canvas::Canvas(QImage& image)
    : m_image(image)
{
    m_font.pixelSize = defaultFontPixelSize();
}

// Direct pixel writes: the grid view is one fill and up to 10,000 rectangles on
// every mouse move, far too many for a painter call each.
void Canvas::fillRect(const PixelRect& rect)
{
    flush();
    const PixelRect r = clipped(rect, m_image);
    if (r.isEmpty())
        return;
    const ImageRows rows(m_image);
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(rows[y] + r.left, rows[y] + r.right, m_brush);
}

void Canvas::startRectangle(const PixelRect& rect)
{
    if (rect.isEmpty())
        return;
    flush();
    const bool inside = rect.left >= 0 && rect.top >= 0 && rect.right <= m_image.width()
        && rect.bottom <= m_image.height();
    if (!inside) {
        drawClippedRectangle(rect);
        return;
    }
    m_run.top = rect.top;
    m_run.bottom = rect.bottom;
    m_run.imageWidth = m_image.width();
    m_run.pen = m_pen;
    m_run.append(rect, m_brush);
}

void Canvas::flush()
{
    if (m_run.cells.empty())
        return;
    const int left = m_run.cells.front().left;
    const int width = m_run.right - left;
    m_middleRow.resize(static_cast<std::size_t>(width));
    for (const RunCell& cell : m_run.cells) {
        QRgb* piece = m_middleRow.data() + (cell.left - left);
        const int cellWidth = cell.right - cell.left;
        std::fill(piece, piece + cellWidth, cell.brush);
        piece[0] = m_run.pen;
        piece[cellWidth - 1] = m_run.pen;
    }
    if (m_edgeRow.size() < m_middleRow.size() || m_edgeRow.front() != m_run.pen)
        m_edgeRow.assign(m_middleRow.size(), m_run.pen);
    const ImageRows rows(m_image);
    for (int y = m_run.top; y < m_run.bottom; ++y) {
        const bool edge = y == m_run.top || y == m_run.bottom - 1;
        std::copy_n(edge ? m_edgeRow.data() : m_middleRow.data(), width, rows[y] + left);
    }
    m_run.cells.clear();
}

void Canvas::drawClippedRectangle(const PixelRect& rect)
{
    const PixelRect r = clipped(rect, m_image);
    if (r.isEmpty())
        return;
    const ImageRows rows(m_image);
    for (int y = r.top; y < r.bottom; ++y) {
        QRgb* line = rows[y];
        const bool edge = y == rect.top || y == rect.bottom - 1;
        std::fill(line + r.left, line + r.right, edge ? m_pen : m_brush);
        if (!edge && r.left == rect.left)
            line[r.left] = m_pen;
        if (!edge && r.right == rect.right)
            line[r.right - 1] = m_pen;
    }
}

int Canvas::textHeight(const QString& text) const
{
    Q_UNUSED(text);
    return QFontMetrics(canvasFont(m_font), &m_image).height();
}

void Canvas::drawText(const QString& text, const PixelRect& rect)
{
    flush();
    if (m_image.isNull())
        return;
    const QFont font = canvasFont(m_font);
    drawTextLines(m_image, text, clipped(rect, m_image), font, m_font.color, m_brush,
                  QFontMetrics(font, &m_image).height());
}

void Canvas::floodFill(int x, int y, QRgb boundary)
{
    flush();
    korvel::floodFill(m_image, QPoint(x, y), boundary, m_brush);
}

} // namespace korvel
