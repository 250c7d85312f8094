#pragma once

#include <QPainter>
#include <QPalette>
#include <QRect>

namespace korvel {

// One-pixel bevels in the desktop's highlight and shadow colours, shared by the
// panels and the separator.
inline void drawBevelFrame(QPainter& painter, const QRect& r, const QPalette& palette, bool raised)
{
    const QColor topLeft = raised ? palette.color(QPalette::Light) : palette.color(QPalette::Dark);
    const QColor bottomRight = raised ? palette.color(QPalette::Dark) : palette.color(QPalette::Light);
    painter.setPen(topLeft);
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter.setPen(bottomRight);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// A lowered vertical line: shadow then highlight.
inline void drawLoweredVerticalLine(QPainter& painter, int x, int top, int bottom, const QPalette& palette)
{
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(x, top, x, bottom);
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(x + 1, top, x + 1, bottom);
}

} // namespace korvel
