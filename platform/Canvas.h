#pragma once

#include "base/PixelRect.h"

#include <QImage>
#include <QRgb>
#include <QString>

#include <vector>

namespace korvel {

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
    // Inline, as the grid view calls it for every cell.
    void rectangle(const PixelRect& rect)
    {
        if (extendsRun(rect))
            m_run.append(rect, m_brush);
        else
            startRectangle(rect);
    }
    // Writes out the rectangles still held back; whoever reads the pixels calls it.
    void flush();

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
    // A row of rectangles, each sharing its left column with the one before,
    // held back and written as whole image rows: the grid view draws 100 of
    // them per row, and 11-pixel row pieces cost several times the pixels' fill.
    struct RunCell {
        int left;
        int right;
        QRgb brush;
    };
    struct Run {
        int top = 0;
        int bottom = 0;
        int right = 0;
        int imageWidth = 0;
        QRgb pen = 0;
        std::vector<RunCell> cells;

        void append(const PixelRect& rect, QRgb brush)
        {
            cells.push_back({rect.left, rect.right, brush});
            right = rect.right;
        }
    };
    // Drawn one after the other, such rectangles give the same pixels as the
    // run: the column they share is the pen's in both.
    bool extendsRun(const PixelRect& rect) const
    {
        return !m_run.cells.empty() && rect.top == m_run.top && rect.bottom == m_run.bottom
            && m_pen == m_run.pen && rect.left == m_run.right - 1 && rect.right > rect.left
            && rect.right <= m_run.imageWidth;
    }
    void startRectangle(const PixelRect& rect);
    void drawClippedRectangle(const PixelRect& rect);

    Run m_run;
    // The run's rows as written: copies of whole rows go at the speed of the
    // library's block copy. The pen's row is kept while the pen stays.
    std::vector<QRgb> m_middleRow;
    std::vector<QRgb> m_edgeRow;
};

} // namespace korvel
