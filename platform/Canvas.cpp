#include "platform/Canvas.h"

#include "platform/FloodFill.h"
#include "platform/Fonts.h"
#include "platform/ImageRows.h"
#include "platform/TextOut.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvel {

namespace {

// As the library's own fill, 32 bytes at a time where the processor can.
__attribute__((target_clones("avx2", "default"))) void fillPixels(QRgb* pixels, int count,
                                                                  QRgb color)
{
    std::fill(pixels, pixels + count, color);
}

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
    const PixelRect r = clipped(rect, m_image);
    if (r.isEmpty())
        return;
    if (r.left == 0 && r.top == 0 && r.right == m_image.width() && r.bottom == m_image.height()) {
        fillAll(m_brush);
        return;
    }
    flush();
    const ImageRows rows(m_image);
    for (int y = r.top; y < r.bottom; ++y)
        fillPixels(rows[y] + r.left, r.right - r.left, m_brush);
}

void Canvas::fillAll(QRgb color)
{
    // Covers everything held back.
    discard();
    m_filled = !m_image.isNull();
    m_fillColor = color;
    m_fillFrom = 0;
}

void Canvas::startRectangle(int left, int top, int right, int bottom)
{
    const PixelRect rect{left, top, right, bottom};
    if (rect.isEmpty())
        return;
    const bool inside = rect.left >= 0 && rect.top >= 0 && rect.right <= m_image.width()
        && rect.bottom <= m_image.height();
    if (!inside || m_hasText) {
        flush();
        drawClippedRectangle(rect);
        return;
    }
    endRun();
    m_inRun = true;
    m_run = {rect.top, rect.bottom, rect.left, rect.right, m_image.width(), m_pen};
    // On a cache line, as the bitmap's rows are.
    const std::size_t size = static_cast<std::size_t>(m_image.width()) + PieceSlack + 16;
    if (m_middleRow.size() < size)
        m_middleRow.resize(size);
    m_middle = m_middleRow.data()
        + (-reinterpret_cast<std::uintptr_t>(m_middleRow.data()) / sizeof(QRgb) % 16);
    m_middle[rect.left] = m_pen;
    putCell(rect);
}

// Written in the order drawn, as far as the result depends on it: the fill
// rows it still covers, the row held back from the run before unless this run
// covers it, then this run.
void Canvas::endRun()
{
    if (!m_inRun)
        return;
    m_inRun = false;
    const Run& run = m_run;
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
    const ImageRows rows(m_image);
    const int width = run.right - run.left;
    const int last = run.bottom - 1;
    if (last > run.top)
        fillPixels(rows[run.top] + run.left, width, run.pen);
    for (int y = run.top + 1; y < last; ++y)
        std::memcpy(rows[y] + run.left, m_middle + run.left,
                    sizeof(QRgb) * static_cast<std::size_t>(width));
    m_holdsRow = true;
    m_heldRow = run;
    m_heldRow.top = last;
}

void Canvas::writeHeldRow()
{
    fillPixels(ImageRows(m_image)[m_heldRow.top] + m_heldRow.left, m_heldRow.right - m_heldRow.left,
               m_heldRow.pen);
    m_holdsRow = false;
}

void Canvas::writeFill()
{
    const ImageRows rows(m_image);
    for (int y = m_fillFrom; y < m_image.height(); ++y)
        fillPixels(rows[y], m_image.width(), m_fillColor);
    m_filled = false;
}

void Canvas::flush()
{
    if (m_hasText) {
        writePlanePicture(m_image, m_text);
    } else {
        endRun();
        if (m_holdsRow)
            writeHeldRow();
        if (m_filled)
            writeFill();
    }
    discard();
}

void Canvas::discard()
{
    m_filled = false;
    m_inRun = false;
    m_holdsRow = false;
    m_hasText = false;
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

int Canvas::textWidth(const QString& text) const
{
    return QFontMetrics(canvasFont(m_font), &m_image).horizontalAdvance(text);
}

void Canvas::drawText(const QString& text, const PixelRect& rect)
{
    if (m_image.isNull())
        return;
    const QFont font = canvasFont(m_font);
    const int lineHeight = QFontMetrics(font, &m_image).height();
    // On a fill of the background colour the text's own background changes
    // nothing but earlier text, and the text is one colour: the fill and the
    // text are then one bit per pixel until the pixels are read.
    const QRgb textColor = m_font.color | 0xFF000000;
    if (m_filled && m_fillFrom == 0 && !m_inRun && !m_holdsRow && !m_hasText
        && m_fillColor == (m_brush | 0xFF000000)) {
        m_text.plane.reset(m_image.width(), m_image.height());
        if (drawTextLines(m_text.plane, text, clipped(rect, m_image), font, lineHeight)) {
            m_text.clear = m_fillColor;
            m_text.set = textColor;
            m_hasText = true;
            return;
        }
    }
    flush();
    drawTextLines(m_image, text, clipped(rect, m_image), font, m_font.color, m_brush, lineHeight);
}

void Canvas::floodFill(int x, int y, QRgb boundary)
{
    if (m_hasText) {
        korvel::floodFill(m_image, m_text, QPoint(x, y), boundary, m_brush, m_reached);
        discard();
        return;
    }
    flush();
    korvel::floodFill(m_image, QPoint(x, y), boundary, m_brush);
}

} // namespace korvel
