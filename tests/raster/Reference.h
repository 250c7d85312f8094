// What the drawing must give, written plainly, pixel by pixel or by the
// painter, for every fast path of it to be checked against.
#pragma once

#include "base/PixelRect.h"
#include "raster/PlanePicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRgb>
#include <QStringList>

#include <vector>

namespace korvel::test::reference {

// The Windows rules pixel by pixel on a white surface: right column and bottom
// row excluded; the outermost ring of a rectangle in the pen colour, the rest
// in the brush.
class Surface {
public:
    Surface(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_pixels(static_cast<std::size_t>(width) * height, 0xFFFFFFFF)
    {
    }
    void fillRect(const PixelRect& r, QRgb brush)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                set(x, y, brush);
    }
    void rectangle(const PixelRect& r, QRgb pen, QRgb brush)
    {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const bool ring
                    = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
                set(x, y, ring ? pen : brush);
            }
        }
    }
    QRgb at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

private:
    void set(int x, int y, QRgb c)
    {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            m_pixels[static_cast<std::size_t>(y) * m_width + x] = c;
    }
    int m_width;
    int m_height;
    std::vector<QRgb> m_pixels;
};

// The lines as the painter draws them, line i's character cell at rect.top +
// i * lineHeight, clipped to the rectangle, on an opaque background.
inline QImage paintedLines(QImage image, const QStringList& lines, const PixelRect& rect,
                           const QFont& font, QRgb text, QRgb back, int lineHeight)
{
    QPainter painter(&image);
    painter.setClipRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    painter.setFont(font);
    painter.setPen(QColor(text));
    painter.setBackground(QColor(back));
    painter.setBackgroundMode(Qt::OpaqueMode);
    const int ascent = QFontMetrics(font).ascent();
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(rect.left, rect.top + i * lineHeight + ascent), lines[i]);
    return image;
}

// Four-neighbour fill one pixel at a time; colours compare by RGB alone, and
// the fill is stored opaque in an RGB32 image.
inline QImage filled(QImage image, QPoint seed, QRgb boundary, QRgb fill)
{
    const auto isBoundary
        = [&](QPoint p) { return ((image.pixel(p) ^ boundary) & 0x00FFFFFF) == 0; };
    if (!image.rect().contains(seed) || isBoundary(seed))
        return image;
    std::vector<char> seen(static_cast<std::size_t>(image.width()) * image.height());
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        char& s = seen[static_cast<std::size_t>(p.y()) * image.width() + p.x()];
        if (s || isBoundary(p))
            continue;
        s = 1;
        image.setPixel(p, fill);
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            if (image.rect().contains(p + step))
                stack.push_back(p + step);
    }
    return image;
}

// A picture of a plane: set where its bit is, clear elsewhere.
inline QImage pixelsOf(const PlanePicture& picture)
{
    const BitPlane& plane = picture.plane;
    QImage image(plane.width(), plane.height(), QImage::Format_RGB32);
    for (int y = 0; y < plane.height(); ++y)
        for (int x = 0; x < plane.width(); ++x)
            image.setPixel(x, y,
                           (plane[y][x / BitPlane::WordBits] >> (x % BitPlane::WordBits)) & 1
                               ? picture.set
                               : picture.clear);
    return image;
}

} // namespace korvel::test::reference
