#include "platform/TextOut.h"

#include <QFontMetrics>
#include <QPainter>

namespace korvel {

void drawTextLines(QImage& image, const QString& text, const PixelRect& rect, const QFont& font,
                   QRgb textColor, QRgb backColor, int lineHeight)
{
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    QPainter painter(&image);
    painter.setClipRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    painter.setFont(font);
    painter.setPen(QColor(textColor));
    painter.setBackground(QColor(backColor));
    painter.setBackgroundMode(Qt::OpaqueMode);
    const int ascent = QFontMetrics(font, &image).ascent();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(rect.left, rect.top + static_cast<int>(i) * lineHeight + ascent), lines[i]);
}

} // namespace korvel
