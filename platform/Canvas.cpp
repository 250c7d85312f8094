#include "platform/Canvas.h"

#include "platform/FloodFill.h"
#include "platform/Fonts.h"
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

QRgb* row(QImage& image, int y)
{
    return reinterpret_cast<QRgb*>(image.bits() + static_cast<qsizetype>(y) * image.bytesPerLine());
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
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        QRgb* line = row(m_image, y);
        std::fill(line + r.left, line + r.right, m_brush);
    }
}

void Canvas::rectangle(const PixelRect& rect)
{
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    const PixelRect r = clipped(rect, m_image);
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        QRgb* line = row(m_image, y);
        if (y == rect.top || y == rect.bottom - 1) {
            std::fill(line + r.left, line + r.right, m_pen);
            continue;
        }
        if (r.left == rect.left)
            line[r.left] = m_pen;
        const int innerLeft = std::max(r.left, rect.left + 1);
        const int innerRight = std::min(r.right, rect.right - 1);
        if (innerLeft < innerRight)
            std::fill(line + innerLeft, line + innerRight, m_brush);
        if (r.right == rect.right)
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
    if (m_image.isNull())
        return;
    const QFont font = canvasFont(m_font);
    drawTextLines(m_image, text, clipped(rect, m_image), font, m_font.color, m_brush,
                  QFontMetrics(font, &m_image).height());
}

void Canvas::floodFill(int x, int y, QRgb boundary)
{
    korvel::floodFill(m_image, QPoint(x, y), boundary, m_brush);
}

} // namespace korvel
