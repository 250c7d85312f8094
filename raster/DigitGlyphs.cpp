// Digit text drawn by stamping: to stamp a glyph is to put the ink the
// painter once drew for it, read back as a mask and as bits, at the glyph's
// place, without the painter.
//
// A line is stamped several times faster than the painter lays it out and
// draws it. The pixels are the same: without kerning a digit's glyph and
// advance do not depend on its neighbours, and a monochrome glyph's shape does
// not depend on where within a pixel its pen falls. The painter puts each
// glyph at its pen position rounded down and the opaque background on the
// text's extent with every edge rounded, and so does this.
#include "raster/DigitGlyphs.h"

#include "raster/Clones.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace korvel {

namespace {

// One digit's ink as the painter draws it, relative to the pen position and
// the top of the character cell.
struct Glyph {
    int advance64 = 0; // in 1/64 pixel, the text engine's unit, in which pens add up
    QRect box;
    std::vector<QRgb> mask; // box row by row: ~0 for ink, 0 elsewhere
    std::vector<BitPlane::Word>
        bits; // box row by row, column box.left() in bit 0; empty if wider than a word
};

// Four rows of one word column of a line, for stamping a glyph's rows at once.
// Aligned by hand: the vector type's own alignment is that of the widest
// vectors the code is compiled for, which differs between the clones below.
struct alignas(32) FourRowWords {
    BitPlane::Word rows __attribute__((vector_size(4 * sizeof(BitPlane::Word))));
};

// A glyph of a line being stamped: its rows from the line's common top, and
// the column of the plane where they start.
struct PlacedGlyph {
    const FourRowWords* rows;
    qint64 firstColumn;
};

// Each glyph's rows ORed into its word column and the next, a column being the
// line's rows of one word, stored as groups of four rows: a line's columns are
// a few kilobytes, where the plane's rows they end up in are spread over a
// hundred. A shift of 64 would be undefined, so the spill into the next column
// takes two.
KORVEL_CLONED void stampIntoColumns(FourRowWords* columns, int groups, int firstWord,
                                    const PlacedGlyph* glyphs, int count)
{
    for (int i = 0; i < count; ++i) {
        const PlacedGlyph& glyph = glyphs[i];
        const auto word
            = static_cast<std::ptrdiff_t>(glyph.firstColumn / BitPlane::WordBits - firstWord);
        const int shift = static_cast<int>(glyph.firstColumn % BitPlane::WordBits);
        FourRowWords* low = columns + word * groups;
        FourRowWords* high = low + groups;
        for (int g = 0; g < groups; ++g) {
            low[g].rows |= glyph.rows[g].rows << shift;
            high[g].rows |= (glyph.rows[g].rows >> 1) >> (BitPlane::WordBits - 1 - shift);
        }
    }
}

// The ten digits of one font, each drawn once by the painter and then
// stamped wherever a line has it.
class DigitGlyphs {
public:
    explicit DigitGlyphs(const QFont& font)
        : m_font(font)
    {
        const QFontMetricsF metrics(font);
        m_ascent = metrics.ascent();
        m_descent = metrics.descent();
        m_ascentPixels = QFontMetrics(font).ascent();
        render(metrics);
        makeLineRows();
    }

    const QFont& font() const { return m_font; }

    // Whether every digit fits the words of a bit plane row.
    bool fitsPlaneWords() const
    {
        return std::all_of(m_glyphs.begin(), m_glyphs.end(),
                           [](const Glyph& g) { return g.box.isEmpty() || !g.bits.empty(); });
    }

    void drawLine(const PixelRows& rows, QStringView line, QPoint cell, const QRect& clip,
                  QRgb textColor, QRgb backColor) const
    {
        const QRect back = background(line, cell, clip);
        for (int y = back.top(); y <= back.bottom(); ++y)
            std::fill(rows[y] + back.left(), rows[y] + back.right() + 1, backColor);
        forEachGlyph(line, cell, [&](const Glyph& g, QPoint pen) {
            stampGlyph(rows, g, pen, clip, textColor);
        });
    }

    // The lines into a cleared plane whose clear bits are the background
    // colour, line i's cell at top + i * lineHeight. Where no line's background
    // or ink meets another's, the order they are drawn in does not matter and
    // the backgrounds clear nothing: each line whose ink falls inside the clip
    // is then stamped whole, the others glyph by glyph as they are otherwise.
    void drawLines(BitPlane& plane, const QList<QStringView>& lines, QPoint origin, int lineHeight,
                   const QRect& clip) const
    {
        const auto cellOf
            = [&](qsizetype i) { return origin + QPoint(0, static_cast<int>(i) * lineHeight); };
        bool linesApart = true;
        int lowest = std::numeric_limits<int>::min();
        for (qsizetype i = 0; i < lines.size() && linesApart; ++i) {
            const QPoint cell = cellOf(i);
            QRect reach = background(lines[i], cell, clip);
            if (!lines[i].isEmpty())
                reach |= QRect(clip.left(), cell.y() + m_line.top, 1, m_line.rows);
            if (reach.isEmpty())
                continue;
            linesApart = reach.top() > lowest;
            lowest = reach.bottom();
        }
        std::vector<FourRowWords> columns;
        std::vector<PlacedGlyph> placed;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QPoint cell = cellOf(i);
            if (!linesApart || !stampWholeLine(plane, lines[i], cell, clip, columns, placed))
                drawLine(plane, lines[i], cell, clip);
        }
    }

private:
    // The same line into a plane whose clear bits are the background colour.
    void drawLine(BitPlane& plane, QStringView line, QPoint cell, const QRect& clip) const
    {
        const QRect back = background(line, cell, clip);
        for (int y = back.top(); y <= back.bottom(); ++y) {
            BitPlane::Word* row = plane[y];
            for (int i = back.left() / BitPlane::WordBits; i <= back.right() / BitPlane::WordBits;
                 ++i)
                row[i] &= ~BitPlane::span(i, back.left(), back.right() + 1);
        }
        forEachGlyph(line, cell,
                     [&](const Glyph& g, QPoint pen) { stampGlyph(plane, g, pen, clip); });
    }

    // The line's ink, where it falls inside the clip; says whether it did.
    bool stampWholeLine(BitPlane& plane, QStringView line, QPoint cell, const QRect& clip,
                        std::vector<FourRowWords>& columns, std::vector<PlacedGlyph>& placed) const
    {
        using Word = BitPlane::Word;
        if (m_line.rows == 0 || line.isEmpty())
            return false;
        std::array<const FourRowWords*, 10> digitRows;
        for (std::size_t digit = 0; digit < digitRows.size(); ++digit)
            digitRows[digit] = m_line.digitRows(static_cast<std::ptrdiff_t>(digit));
        placed.resize(static_cast<std::size_t>(line.size()));
        qint64 pen64 = qint64{cell.x()} * 64;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const std::size_t digit = line[static_cast<qsizetype>(i)].unicode() - u'0';
            placed[i] = {digitRows[digit], (pen64 >> 6) + m_line.left};
            pen64 += m_glyphs[digit].advance64;
        }
        const qint64 left = placed.front().firstColumn;
        const qint64 right = placed.back().firstColumn - m_line.left + m_line.right;
        const int top = cell.y() + m_line.top;
        if (left < clip.left() || right > clip.right() || top < clip.top()
            || top + m_line.rows - 1 > clip.bottom())
            return false;
        const int firstWord = static_cast<int>(left / BitPlane::WordBits);
        const int lastWord = static_cast<int>(right / BitPlane::WordBits);
        const int groups = m_line.groups();
        // One column more, for the spill of the last glyph, which is empty.
        columns.assign(static_cast<std::size_t>((lastWord - firstWord + 2) * groups),
                       FourRowWords{});
        stampIntoColumns(columns.data(), groups, firstWord, placed.data(),
                         static_cast<int>(placed.size()));
        for (int row = 0; row < m_line.rows; ++row) {
            Word* out = plane[top + row] + firstWord;
            const FourRowWords* group = columns.data() + row / 4;
            for (int column = 0; column <= lastWord - firstWord; ++column)
                out[column] |= group[static_cast<std::ptrdiff_t>(column) * groups].rows[row % 4];
        }
        return true;
    }

    const Glyph& glyph(QChar digit) const { return m_glyphs[digit.unicode() - u'0']; }

    // The opaque background: the line's cell from its pen to its advance.
    QRect background(QStringView line, QPoint cell, const QRect& clip) const
    {
        qint64 width64 = 0;
        for (QChar c : line)
            width64 += glyph(c).advance64;
        const qreal top = cell.y() + m_ascentPixels - m_ascent;
        const int left = std::max(cell.x(), clip.left());
        const int right
            = std::min(qRound(cell.x() + static_cast<qreal>(width64) / 64), clip.right() + 1);
        const int bottom = std::min(qRound(top + (m_ascent + m_descent)), clip.bottom() + 1);
        const int first = std::max(qRound(top), clip.top());
        if (left >= right || first >= bottom)
            return {};
        return QRect(QPoint(left, first), QPoint(right - 1, bottom - 1));
    }

    template <typename Draw>
    void forEachGlyph(QStringView line, QPoint cell, const Draw& draw) const
    {
        qint64 pen64 = qint64{cell.x()} * 64;
        for (QChar c : line) {
            const Glyph& g = glyph(c);
            draw(g, QPoint(static_cast<int>(pen64 >> 6), cell.y()));
            pen64 += g.advance64;
        }
    }

    // All ten by one painter, each in a cell of its own with room for ink
    // reaching out of the character cell on any side: a font's first text
    // waits on this, so it is one painter's work, not ten.
    void render(const QFontMetricsF& metrics)
    {
        int widest = 0;
        for (int digit = 0; digit < 10; ++digit) {
            Glyph& glyph = m_glyphs[static_cast<std::size_t>(digit)];
            glyph.advance64 = qRound(metrics.horizontalAdvance(QChar(u'0' + digit)) * 64);
            widest = std::max(widest, glyph.advance64 / 64);
        }
        const int margin = m_font.pixelSize();
        const QSize cell(widest + 2 * margin + 1, QFontMetrics(m_font).height() + 2 * margin);
        QImage scratch(10 * cell.width(), cell.height(), QImage::Format_RGB32);
        scratch.fill(0xFFFFFFFF);
        const auto penOf = [&](int digit) { return QPoint(digit * cell.width() + margin, margin); };
        {
            QPainter painter(&scratch);
            painter.setFont(m_font);
            painter.setPen(QColor(0xFF000000));
            for (int digit = 0; digit < 10; ++digit)
                painter.drawText(penOf(digit) + QPoint(0, m_ascentPixels),
                                 QString(QChar(u'0' + digit)));
        }
        for (int digit = 0; digit < 10; ++digit)
            readInk(scratch, QRect(QPoint(digit * cell.width(), 0), cell), penOf(digit),
                    m_glyphs[static_cast<std::size_t>(digit)]);
    }

    static void readInk(const QImage& scratch, const QRect& cell, QPoint pen, Glyph& glyph)
    {
        const auto isInk = [&scratch](int x, int y) {
            return (reinterpret_cast<const QRgb*>(scratch.constScanLine(y))[x] & 0x00FFFFFF)
                != 0x00FFFFFF;
        };
        QRect ink;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (isInk(x, y))
                    ink |= QRect(x, y, 1, 1);
        glyph.box = ink.translated(-pen);
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x)
                glyph.mask.push_back(isInk(x, y) ? 0xFFFFFFFF : 0);
        if (ink.width() <= BitPlane::WordBits) {
            for (int y = ink.top(); y <= ink.bottom(); ++y) {
                BitPlane::Word row = 0;
                for (int x = ink.left(); x <= ink.right(); ++x)
                    row |= BitPlane::Word{isInk(x, y)} << (x - ink.left());
                glyph.bits.push_back(row);
            }
        }
    }

    static void stampGlyph(const PixelRows& rows, const Glyph& glyph, QPoint pen, const QRect& clip,
                           QRgb color)
    {
        const QRect box = glyph.box.translated(pen);
        const QRect area = box.intersected(clip);
        const int count = area.width();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb* mask
                = glyph.mask.data() + (y - box.top()) * box.width() + (area.left() - box.left());
            QRgb* out = rows[y] + area.left();
            for (int i = 0; i < count; ++i)
                out[i] = (out[i] & ~mask[i]) | (color & mask[i]);
        }
    }

    // Lines stamped one glyph at a time are those cut by the clip or meeting
    // another line, seldom many: lines apart inside the clip are stamped whole.
    static void stampGlyph(BitPlane& plane, const Glyph& glyph, QPoint pen, const QRect& clip)
    {
        const QRect box = glyph.box.translated(pen);
        const QRect area = box.intersected(clip);
        if (area.isEmpty())
            return;
        // Columns left of 0 are clipped off; the shift drops them.
        const int skip = std::max(-box.left(), 0);
        const int left = box.left() + skip;
        const int word = left / BitPlane::WordBits;
        const int shift = left % BitPlane::WordBits;
        const BitPlane::Word keep = BitPlane::span(word, area.left(), area.right() + 1);
        const BitPlane::Word keepNext = shift == 0 || word + 1 >= plane.words()
            ? 0
            : BitPlane::span(word + 1, area.left(), area.right() + 1);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const BitPlane::Word bits = glyph.bits[static_cast<std::size_t>(y - box.top())] >> skip;
            BitPlane::Word* row = plane[y];
            row[word] |= (bits << shift) & keep;
            if (keepNext)
                row[word + 1] |= (bits >> (BitPlane::WordBits - shift)) & keepNext;
        }
    }

    // Every digit's ink rows from the top of any digit's ink and its columns
    // from the leftmost ink column of any digit, so that a line is stamped by
    // shifting rows alone; no rows where some digit so placed outgrows a word.
    struct LineRows {
        int top = 0; // from the top of the character cell
        int left = 0; // from the pen
        int right = 0; // the rightmost ink column, from the pen
        int rows = 0;
        std::vector<FourRowWords> digits; // ten digits of groups() vectors each

        int groups() const { return (rows + 3) / 4; }
        const FourRowWords* digitRows(std::ptrdiff_t digit) const
        {
            return digits.data() + digit * groups();
        }
    };

    void makeLineRows()
    {
        QRect ink;
        for (const Glyph& g : m_glyphs)
            ink |= g.box;
        if (ink.isEmpty() || std::any_of(m_glyphs.begin(), m_glyphs.end(), [&](const Glyph& g) {
                return !g.box.isEmpty() && g.box.right() - ink.left() >= BitPlane::WordBits;
            }))
            return;
        m_line.top = ink.top();
        m_line.left = ink.left();
        m_line.right = ink.right();
        m_line.rows = ink.height();
        m_line.digits.assign(static_cast<std::size_t>(10 * m_line.groups()), FourRowWords{});
        for (std::size_t digit = 0; digit < m_glyphs.size(); ++digit) {
            const Glyph& g = m_glyphs[digit];
            FourRowWords* rows
                = m_line.digits.data() + digit * static_cast<std::size_t>(m_line.groups());
            for (std::size_t y = 0; y < g.bits.size(); ++y) {
                const int row = g.box.top() - ink.top() + static_cast<int>(y);
                rows[row / 4].rows[row % 4] = g.bits[y] << (g.box.left() - ink.left());
            }
        }
    }

    QFont m_font;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    int m_ascentPixels = 0;
    std::array<Glyph, 10> m_glyphs;
    LineRows m_line;
};

const DigitGlyphs& digitGlyphs(const QFont& font)
{
    static std::optional<DigitGlyphs> glyphs;
    if (!glyphs || glyphs->font() != font)
        glyphs.emplace(font);
    return *glyphs;
}

} // namespace

bool stampsDigitsIn(const QFont& font)
{
    return font.pixelSize() > 0 && !font.kerning();
}

void stampDigitLine(const PixelRows& rows, QStringView line, QPoint cell, const QRect& clip,
                    const QFont& font, QRgb textColor, QRgb backColor)
{
    digitGlyphs(font).drawLine(rows, line, cell, clip, textColor, backColor);
}

bool stampDigitLines(BitPlane& plane, const QList<QStringView>& lines, QPoint origin,
                     int lineHeight, const QRect& clip, const QFont& font)
{
    const DigitGlyphs& glyphs = digitGlyphs(font);
    if (!glyphs.fitsPlaneWords())
        return false;
    glyphs.drawLines(plane, lines, origin, lineHeight, clip);
    return true;
}

} // namespace korvel
