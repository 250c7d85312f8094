#pragma once

#include "base/PixelRect.h"

#include <QImage>
#include <QRgb>

#include <algorithm>
#include <vector>

namespace korvel {

// What a whole-image fill and rectangles have drawn into an image and is not
// written yet, so that pixels a later rectangle covers are not written first.
// Up to three parts are held at once, each of them or none:
// - the fill, still to be written from row fillFrom down: the rows above it
//   are covered by the runs since;
// - the bottom row of the run before, in its pen colour: the next run's top
//   row mostly covers it, as neighbouring rows of cells share their line;
// - the run being drawn: a row of rectangles within the image, each sharing
//   its left column with the one before. Drawn one after the other they give
//   the same pixels as the run, as the column they share is the pen's in both.
//   Its rows are written whole, since 11-pixel row pieces cost several times
//   the pixels' fill.
// They are written in that order, the order they were drawn in as far as the
// pixels depend on it.
class HeldRectangles {
public:
    explicit HeldRectangles(QImage& image)
        : m_image(image)
    {
    }

    bool isEmpty() const { return !m_filled && !m_holdsRow && !m_inRun; }
    // Whether all that is held is a fill of the whole image in the colour.
    bool isFillAlone(QRgb color) const
    {
        return m_filled && m_fillFrom == 0 && !m_holdsRow && !m_inRun && m_fillColor == color;
    }

    // Every pixel in the colour, in place of everything held.
    void fillAll(QRgb color)
    {
        forget();
        m_filled = !m_image.isNull();
        m_fillColor = color;
        m_fillFrom = 0;
    }

    // Whether the rectangle, drawn in the pen, continues the run: not empty and
    // within the image's width, rect.left being inside it, in one unsigned
    // comparison, as every cell of a grid asks.
    bool extendsRun(const PixelRect& rect, QRgb pen) const
    {
        return m_inRun && rect.left == m_run.right - 1 && rect.top == m_run.top
            && rect.bottom == m_run.bottom && pen == m_run.pen
            && static_cast<unsigned>(rect.right) - static_cast<unsigned>(rect.left) - 1u
            < static_cast<unsigned>(m_run.imageWidth - rect.left);
    }
    // The next rectangle of the run, where extendsRun says it is.
    void extendRun(const PixelRect& rect, QRgb brush, QRgb pen)
    {
        putCell(rect, brush, pen);
        m_run.right = rect.right;
    }
    // A run of the one rectangle, which lies within the image, after the parts
    // held before it.
    void startRun(const PixelRect& rect, QRgb brush, QRgb pen);

    // Writes every part held, and holds nothing.
    void write();
    // Holds nothing, writing nothing.
    void forget()
    {
        m_filled = false;
        m_holdsRow = false;
        m_inRun = false;
    }

private:
    struct Run {
        int top;
        int bottom;
        int left;
        int right;
        int imageWidth;
        QRgb pen;
    };

    // The rectangle's piece of the run's middle rows, right of its left
    // column, which the rectangle before has already made the pen's. Short
    // pieces are stored four pixels at a time, up to three past the piece:
    // scratch, which the next piece writes over or the run never writes out.
    void putCell(const PixelRect& rect, QRgb brush, QRgb pen)
    {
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

    void endRun();
    void writeHeldRow();
    void writeFill();

    QImage& m_image;
    bool m_filled = false;
    QRgb m_fillColor = 0;
    int m_fillFrom = 0;
    bool m_holdsRow = false;
    Run m_heldRow{};
    // The run: pen rows at its top and its bottom, m_middle (indexed by x,
    // in m_middleRow) between them.
    bool m_inRun = false;
    Run m_run{};
    std::vector<QRgb> m_middleRow;
    QRgb* m_middle = nullptr;
};

} // namespace korvel
