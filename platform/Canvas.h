#pragma once

#include <QImage>
#include <QRgb>
#include <QString>

namespace korvel {

// A pixel rectangle whose right column and bottom row are excluded.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The font of a drawing surface: the face named as the window asks for it (Qt
// substitutes an installed face), its colour and its em height in pixels.
struct CanvasFont {
    QString name;
    QRgb color = 0xFF000000;
    int pixelSize = 0;
};

// Stands in for the toolkit's drawing surface of a bitmap: a brush, a one-pixel
// solid pen and a font, with the Windows rules for rectangles. Everything is
// clipped to the bitmap, so a null bitmap draws nothing.
class Canvas {
public:
    explicit Canvas(QImage& image);

    void setBrushColor(QRgb color) { m_brush = color; }
    QRgb brushColor() const { return m_brush; }
    void setPenColor(QRgb color) { m_pen = color; }
    CanvasFont& font() { return m_font; }

    void fillRect(const PixelRect& rect);
    // The outermost ring in the pen colour, the inside in the brush colour.
    void rectangle(const PixelRect& rect);

    // The height of the font's character cell.
    int textHeight(const QString& text) const;
    // One line per CR LF at the line height, clipped to the rectangle, in the
    // font colour on the brush colour.
    void drawText(const QString& text, const PixelRect& rect);
    // Paints with the brush every pixel reachable from the seed through its
    // four edge neighbours without crossing a pixel of the boundary colour.
    void floodFill(int x, int y, QRgb boundary);

private:
    QImage& m_image;
    QRgb m_brush = 0xFFFFFFFF;
    QRgb m_pen = 0xFF000000;
    CanvasFont m_font;
};

} // namespace korvel
