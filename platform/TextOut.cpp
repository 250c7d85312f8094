#include "platform/TextOut.h"

#include "platform/ImageRows.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace korvel {

namespace {

// Kerning would make a glyph's place depend on its neighbour, and a point size
// its shape on the device's resolution.
bool stampsDigits(const QFont& font, QStringView line)
{
    return font.pixelSize() > 0 && !font.kerning()
        && std::all_of(line.begin(), line.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// One digit's ink as the painter draws it, relative to the pen position and
// the top of the character cell.
struct Glyph {
    int advance64 = 0; // in 1/64 pixel, the text engine's unit, in which pens add up
    QRect box;
    std::vector<QRgb> mask; // box row by row: ~0 for ink, 0 elsewhere
    std::vector<BitPlane::Word>
        bits; // box row by row, column box.left() in bit 0; empty if wider than a word
};

// The preview draws 10,000 digits at a time, several times faster stamped
// from here than laid out and drawn by the painter line by line. The pixels are
// the same: without kerning a digit's glyph and advance do not depend on its
// neighbours, and a monochrome glyph's shape does not depend on where within a
// pixel its pen falls. The painter puts each glyph at its pen position rounded
// down and the opaque background on the text's extent with every edge
// rounded, and so does this.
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
    }

    const QFont& font() const { return m_font; }

    // Whether every digit fits the words of a bit plane row.
    bool stampsBits() const
    {
        return std::all_of(m_glyphs.begin(), m_glyphs.end(),
                           [](const Glyph& g) { return g.box.isEmpty() || !g.bits.empty(); });
    }

    void drawLine(const ImageRows& rows, QStringView line, QPoint cell, const QRect& clip,
                  QRgb textColor, QRgb backColor) const
    {
        const QRect back = background(line, cell, clip);
        for (int y = back.top(); y <= back.bottom(); ++y)
            std::fill(rows[y] + back.left(), rows[y] + back.right() + 1, backColor);
        forEachGlyph(line, cell,
                     [&](const Glyph& g, QPoint pen) { stamp(rows, g, pen, clip, textColor); });
    }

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
        forEachGlyph(line, cell, [&](const Glyph& g, QPoint pen) { stamp(plane, g, pen, clip); });
    }

private:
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

    template <typename Stamp>
    void forEachGlyph(QStringView line, QPoint cell, const Stamp& stamp) const
    {
        qint64 pen64 = qint64{cell.x()} * 64;
        for (QChar c : line) {
            const Glyph& g = glyph(c);
            stamp(g, QPoint(static_cast<int>(pen64 >> 6), cell.y()));
            pen64 += g.advance64;
        }
    }

    // All ten by one painter, each in a cell of its own with room for ink
    // reaching out of the character cell on any side: the window's first frame
    // waits on a check that draws them.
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

    static void stamp(const ImageRows& rows, const Glyph& glyph, QPoint pen, const QRect& clip,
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

    static void stamp(BitPlane& plane, const Glyph& glyph, QPoint pen, const QRect& clip)
    {
        using Word = BitPlane::Word;
        constexpr int WordBits = BitPlane::WordBits;
        const int boxLeft = pen.x() + glyph.box.left();
        const int boxTop = pen.y() + glyph.box.top();
        const int width = glyph.box.width();
        const int height = glyph.box.height();
        if (boxLeft >= clip.left() && boxLeft + width - 1 <= clip.right() && boxTop >= clip.top()
            && boxTop + height - 1 <= clip.bottom()) {
            // Unclipped, as nearly every digit is: a row's bits fall in one word
            // or straddle two.
            const int words = plane.words();
            const int shift = boxLeft % WordBits;
            Word* row = plane[boxTop] + boxLeft / WordBits;
            const Word* bits = glyph.bits.data();
            if (shift + width <= WordBits) {
                for (int y = 0; y < height; ++y, row += words)
                    row[0] |= bits[y] << shift;
            } else {
                for (int y = 0; y < height; ++y, row += words) {
                    row[0] |= bits[y] << shift;
                    row[1] |= bits[y] >> (WordBits - shift);
                }
            }
            return;
        }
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

    QFont m_font;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    int m_ascentPixels = 0;
    std::array<Glyph, 10> m_glyphs;
};

const DigitGlyphs& digitGlyphs(const QFont& font)
{
    static std::optional<DigitGlyphs> glyphs;
    if (!glyphs || glyphs->font() != font)
        glyphs.emplace(font);
    return *glyphs;
}

} // namespace

void drawTextLines(QImage& image, const QString& text, const PixelRect& rect, const QFont& font,
                   QRgb textColor, QRgb backColor, int lineHeight)
{
    if (rect.isEmpty())
        return;
    const QRect clip = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1))
                           .intersected(image.rect());
    if (clip.isEmpty())
        return;
    Q_ASSERT(image.depth() == 32);
    // Taking the rows detaches the image before any painter begins on it, so
    // that the painter's pixels and the stamped ones are the same.
    const ImageRows rows(image);
    // The painter takes colours as opaque, and so the stamps must.
    textColor |= 0xFF000000;
    backColor |= 0xFF000000;
    std::optional<QPainter> painter;
    const int ascent = QFontMetrics(font, &image).ascent();
    const QList<QStringView> lines = QStringView(text).split(u"\r\n");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QPoint cell(rect.left, rect.top + static_cast<int>(i) * lineHeight);
        if (stampsDigits(font, lines[i])) {
            digitGlyphs(font).drawLine(rows, lines[i], cell, clip, textColor, backColor);
            continue;
        }
        if (!painter) {
            painter.emplace(&image);
            painter->setClipRect(clip);
            painter->setFont(font);
            painter->setPen(QColor(textColor));
            painter->setBackground(QColor(backColor));
            painter->setBackgroundMode(Qt::OpaqueMode);
        }
        painter->drawText(cell + QPoint(0, ascent), lines[i].toString());
    }
}

bool drawTextLines(BitPlane& plane, const QString& text, const PixelRect& rect, const QFont& font,
                   int lineHeight)
{
    const QList<QStringView> lines = QStringView(text).split(u"\r\n");
    if (!std::all_of(lines.begin(), lines.end(),
                     [&](QStringView line) { return stampsDigits(font, line); }))
        return false;
    if (rect.isEmpty())
        return true;
    const QRect clip = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1))
                           .intersected(QRect(0, 0, plane.width(), plane.height()));
    if (clip.isEmpty())
        return true;
    const DigitGlyphs& glyphs = digitGlyphs(font);
    if (!glyphs.stampsBits())
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i)
        glyphs.drawLine(plane, lines[i],
                        QPoint(rect.left, rect.top + static_cast<int>(i) * lineHeight), clip);
    return true;
}

} // namespace korvel
