#pragma once

#include "base/PixelRect.h"
#include "raster/CanvasFont.h"
#include "raster/HeldRectangles.h"
#include "raster/HeldText.h"

#include <QImage>
#include <QRgb>
#include <QString>

namespace korvel {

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
    // Every pixel in the colour, the brush untouched; held back as a fill is.
    void fillAll(QRgb color);
    // The outermost ring in the pen colour, the inside in the brush colour.
    // Inline, as a grid of cells is a call for every cell.
    void rectangle(const PixelRect& rect)
    {
        if (m_rectangles.extendsRun(rect, m_pen)) [[likely]]
            m_rectangles.extendRun(rect, m_brush, m_pen);
        else
            startRectangle(rect.left, rect.top, rect.right, rect.bottom);
    }
    // Writes out what is still held back; whoever reads the pixels calls it.
    void flush();
    // Forgets what is held back, for pixels about to be replaced.
    void discard();

    // The height of the font's character cell.
    int textHeight(const QString& text) const;
    // How far the text advances on one line.
    int textWidth(const QString& text) const;
    // One line per CR LF at the line height, clipped to the rectangle, in the
    // font colour on the brush colour.
    void drawText(const QString& text, const PixelRect& rect);
    // Paints with the brush every pixel reachable from the seed through its
    // four edge neighbours without crossing a pixel of the boundary colour.
    void floodFill(int x, int y, QRgb boundary);

private:
    // Given side by side, so that a grid's loop passes them in registers rather
    // than building a rectangle on every cell for a call it rarely makes.
    void startRectangle(int left, int top, int right, int bottom);
    void drawClippedRectangle(const PixelRect& rect);

    QImage& m_image;
    QRgb m_brush = 0xFFFFFFFF;
    QRgb m_pen = 0xFF000000;
    CanvasFont m_font;

    // Drawing is held back until the pixels are read or something else is
    // drawn, so that pixels a later operation covers are not written first and
    // what the text and the fill need is not read back from the pixels: a
    // grid of thousands of cells is a fill and a rectangle for each cell, a
    // picture of digit text a fill, thousands of digits and a flood fill
    // around them. At most one of the two holds anything: text is held only
    // on a fill held alone, which it takes over, and anything else drawn
    // writes the text first.
    HeldRectangles m_rectangles{m_image};
    HeldText m_text;
};

} // namespace korvel
