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
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            m_glyphs[digit - u'0'] = render(QChar(digit), metrics);
    }

    const QFont& font() const { return m_font; }

    void drawLine(const ImageRows& rows, QStringView line, QPoint cell, const QRect& clip, QRgb textColor,
                  QRgb backColor) const
    {
        qint64 width64 = 0;
        for (QChar c : line)
            width64 += glyph(c).advance64;
        const qreal top = cell.y() + m_ascentPixels - m_ascent;
        const int left = std::max(cell.x(), clip.left());
        const int right = std::min(qRound(cell.x() + static_cast<qreal>(width64) / 64), clip.right() + 1);
        const int bottom = std::min(qRound(top + (m_ascent + m_descent)), clip.bottom() + 1);
        for (int y = std::max(qRound(top), clip.top()); y < bottom && left < right; ++y)
            std::fill(rows[y] + left, rows[y] + right, backColor);
        qint64 pen64 = qint64{cell.x()} * 64;
        for (QChar c : line) {
            stamp(rows, glyph(c), QPoint(static_cast<int>(pen64 >> 6), cell.y()), clip, textColor);
            pen64 += glyph(c).advance64;
        }
    }

private:
    const Glyph& glyph(QChar digit) const { return m_glyphs[digit.unicode() - u'0']; }

    Glyph render(QChar digit, const QFontMetricsF& metrics) const
    {
        Glyph glyph;
        glyph.advance64 = qRound(metrics.horizontalAdvance(digit) * 64);
        // Room for ink reaching out of the character cell on any side.
        const int margin = m_font.pixelSize();
        const QPoint pen(margin, margin);
        QImage scratch(glyph.advance64 / 64 + 2 * margin + 1, QFontMetrics(m_font).height() + 2 * margin,
                       QImage::Format_RGB32);
        scratch.fill(0xFFFFFFFF);
        {
            QPainter painter(&scratch);
            painter.setFont(m_font);
            painter.setPen(QColor(0xFF000000));
            painter.drawText(pen + QPoint(0, m_ascentPixels), QString(digit));
        }
        const auto isInk = [&scratch](int x, int y) { return (scratch.pixel(x, y) & 0x00FFFFFF) != 0x00FFFFFF; };
        QRect ink;
        for (int y = 0; y < scratch.height(); ++y)
            for (int x = 0; x < scratch.width(); ++x)
                if (isInk(x, y))
                    ink |= QRect(x, y, 1, 1);
        glyph.box = ink.translated(-pen);
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x)
                glyph.mask.push_back(isInk(x, y) ? 0xFFFFFFFF : 0);
        return glyph;
    }

    static void stamp(const ImageRows& rows, const Glyph& glyph, QPoint pen, const QRect& clip, QRgb color)
    {
        const QRect box = glyph.box.translated(pen);
        const QRect area = box.intersected(clip);
        const int count = area.width();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb* mask = glyph.mask.data() + (y - box.top()) * box.width() + (area.left() - box.left());
            QRgb* out = rows[y] + area.left();
            for (int i = 0; i < count; ++i)
                out[i] = (out[i] & ~mask[i]) | (color & mask[i]);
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
    const QRect clip
        = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)).intersected(image.rect());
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

} // namespace korvel
