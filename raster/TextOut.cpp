#include "raster/TextOut.h"

#include "raster/DigitGlyphs.h"
#include "raster/PixelRows.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace korvel {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isStampedLine(const QFont& font, QStringView line)
{
    return stampsDigitsIn(font) && std::all_of(line.begin(), line.end(), isDigit);
}

// The text's lines between CR LFs where every one of them is stamped, else
// none; in one pass, as a picture's digit text is thousands of digits.
std::optional<QList<QStringView>> stampedLines(const QFont& font, QStringView text)
{
    if (!stampsDigitsIn(font))
        return std::nullopt;
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            lines.append(text.sliced(start, i - start));
            start = ++i + 1;
        } else if (!isDigit(text[i])) {
            return std::nullopt;
        }
    }
    lines.append(text.sliced(start));
    return lines;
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
    const PixelRows rows(image);
    // The painter takes colours as opaque, and so the stamps must.
    textColor |= 0xFF000000;
    backColor |= 0xFF000000;
    std::optional<QPainter> painter;
    const int ascent = QFontMetrics(font, &image).ascent();
    const QList<QStringView> lines = QStringView(text).split(u"\r\n");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QPoint cell(rect.left, rect.top + static_cast<int>(i) * lineHeight);
        if (isStampedLine(font, lines[i])) {
            stampDigitLine(rows, lines[i], cell, clip, font, textColor, backColor);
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
    const std::optional<QList<QStringView>> lines = stampedLines(font, text);
    if (!lines)
        return false;
    if (rect.isEmpty())
        return true;
    const QRect clip = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1))
                           .intersected(QRect(0, 0, plane.width(), plane.height()));
    if (clip.isEmpty())
        return true;
    return stampDigitLines(plane, *lines, QPoint(rect.left, rect.top), lineHeight, clip, font);
}

} // namespace korvel
