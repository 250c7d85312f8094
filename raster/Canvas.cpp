#include "raster/Canvas.h"

#include "raster/FloodFill.h"
#include "raster/Fonts.h"
#include "raster/PixelFill.h"
#include "raster/PixelRows.h"
#include "raster/TextOut.h"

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

// Direct pixel writes: a grid is one fill and thousands of rectangles, far too
// many for a painter call each.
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
    const PixelRows rows(m_image);
    for (int y = r.top; y < r.bottom; ++y)
        fillPixels(rows[y] + r.left, r.right - r.left, m_brush);
}

void Canvas::fillAll(QRgb color)
{
    m_text.forget();
    m_rectangles.fillAll(color);
}

void Canvas::startRectangle(int left, int top, int right, int bottom)
{
    const PixelRect rect{left, top, right, bottom};
    if (rect.isEmpty())
        return;
    const bool inside = rect.left >= 0 && rect.top >= 0 && rect.right <= m_image.width()
        && rect.bottom <= m_image.height();
    if (!inside || m_text.isHeld()) {
        flush();
        drawClippedRectangle(rect);
        return;
    }
    m_rectangles.startRun(rect, m_brush, m_pen);
}

void Canvas::flush()
{
    if (m_text.isHeld())
        m_text.write(m_image);
    else
        m_rectangles.write();
    m_rectangles.forget();
}

void Canvas::discard()
{
    m_text.forget();
    m_rectangles.forget();
}

void Canvas::drawClippedRectangle(const PixelRect& rect)
{
    const PixelRect r = clipped(rect, m_image);
    if (r.isEmpty())
        return;
    const PixelRows rows(m_image);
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
    if (!m_text.isHeld() && m_rectangles.isFillAlone(m_brush | 0xFF000000)) {
        BitPlane& plane = m_text.plane(m_image.width(), m_image.height());
        if (drawTextLines(plane, text, clipped(rect, m_image), font, lineHeight)) {
            m_text.hold(m_brush | 0xFF000000, textColor);
            m_rectangles.forget();
            return;
        }
    }
    flush();
    drawTextLines(m_image, text, clipped(rect, m_image), font, m_font.color, m_brush, lineHeight);
}

void Canvas::floodFill(int x, int y, QRgb boundary)
{
    if (m_text.isHeld()) {
        m_text.writeFilled(m_image, QPoint(x, y), boundary, m_brush);
        return;
    }
    flush();
    korvel::floodFill(m_image, QPoint(x, y), boundary, m_brush);
}

} // namespace korvel
