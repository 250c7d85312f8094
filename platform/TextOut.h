#pragma once

#include "platform/Canvas.h"

#include <QFont>
#include <QImage>

namespace korvel {

// Multi-line text into a rectangle: a new line at each CR LF, line i at
// rect.top + i * lineHeight from rect.left, everything clipped to the rectangle
// (a line wider than it is cut, not wrapped), in textColor on backColor.
void drawTextLines(QImage& image, const QString& text, const PixelRect& rect, const QFont& font,
                   QRgb textColor, QRgb backColor, int lineHeight);

} // namespace korvel
