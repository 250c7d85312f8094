#pragma once

#include "base/PixelRect.h"
#include "platform/FloodFill.h"

#include <QImage>
#include <QRgb>
#include <QString>

#include <algorithm>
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
    // Every pixel in the colour, the brush untouched; held back as a fill is.
    void fillAll(QRgb color);
    // The outermost ring in the pen colour, the inside in the brush colour.
    // Inline, as the grid view calls it for every cell.
    void rectangle(const PixelRect& rect)
    {
        if (extendsRun(rect)) [[likely]] {
            putCell(rect);
            m_run.right = rect.right;
        } else {
            startRectangle(rect.left, rect.top, rect.right, rect.bottom);
        }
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
    // Drawing is held back until the pixels are read or something else is
    // drawn, so that pixels a later operation covers are not written first and
    // what the text and the fill need is not read back from the pixels. The
    // grid view fills the bitmap and draws 10,000 rectangles over it on every
    // mouse move; the preview fills it, draws 10,000 digits and flood-fills
    // around them.
    //
    // A run is a row of rectangles, each sharing its left column with the one
    // before: drawn one after the other they give the same pixels as the run,
    // as the column they share is the pen's in both. Its rows are written
    // whole, since 11-pixel row pieces cost several times the pixels' fill.
    struct Run {
        int top;
        int bottom;
        int left;
        int right;
        int imageWidth;
        QRgb pen;
    };
    bool extendsRun(const PixelRect& rect) const
    {
        // Not empty and within the bitmap's width, rect.left being inside it: one unsigned
        // comparison.
        return m_inRun && rect.left == m_run.right - 1 && rect.top == m_run.top
            && rect.bottom == m_run.bottom && m_pen == m_run.pen
            && static_cast<unsigned>(rect.right) - static_cast<unsigned>(rect.left) - 1u
            < static_cast<unsigned>(m_run.imageWidth - rect.left);
    }
    // The rectangle's piece of the run's middle rows, right of its left
    // column, which the rectangle before has already made the pen's. Short
    // pieces are stored four pixels at a time, up to three past the piece:
    // scratch, which the next piece writes over or the run never writes out.
    // The colours are read first: the pixel stores could alias them.
    void putCell(const PixelRect& rect)
    {
        const QRgb brush = m_brush;
        const QRgb pen = m_pen;
        QRgb* piece = m_middle + rect.left;
        const int inside = rect.right - rect.left - 2;
        if (inside > PieceSlack) {
            std::fill(piece + 1, piece + 1 + inside, brush);
        } else {
            for (int i = 0; i < inside; i += 4)
                for (int k = 1; k <= 4; ++k)
                    piece[i + k] = brush;
        }
        piece[rect.right - rect.left - 1] = pen;
    }
    static constexpr int PieceSlack = 16;
    // Given side by side, so that the grid view's loop passes them in registers
    // rather than building a rectangle on every cell for a call it rarely makes.
    void startRectangle(int left, int top, int right, int bottom);
    void drawClippedRectangle(const PixelRect& rect);
    void endRun();
    void writeHeldRow();
    void writeFill();

    QImage& m_image;
    QRgb m_brush = 0xFFFFFFFF;
    QRgb m_pen = 0xFF000000;
    CanvasFont m_font;

    // A fill of the whole bitmap, still to be written from row m_fillFrom
    // down: the rows above it are covered by the runs since, which the grid's
    // cells are.
    bool m_filled = false;
    QRgb m_fillColor = 0;
    int m_fillFrom = 0;
    // The run being drawn: pen rows at the top and the bottom, m_middle
    // (indexed by x, in m_middleRow) between them.
    bool m_inRun = false;
    Run m_run{};
    std::vector<QRgb> m_middleRow;
    QRgb* m_middle = nullptr;
    // The bottom row of the run before, in its pen colour: the next run's top
    // row mostly covers it, as neighbouring rows of cells share their line.
    bool m_holdsRow = false;
    Run m_heldRow{};
    // The fill with text on it, as one bit per pixel, and the pixels a flood
    // fill of it reaches: planes kept, as their pages would be new each time.
    bool m_hasText = false;
    PlanePicture m_text;
    BitPlane m_reached;
};

} // namespace korvel
