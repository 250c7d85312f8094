// The toolkit's opaque multi-line text output into a rectangle of a bitmap.
#pragma once

#include "platform/Canvas.h"

#include <QFont>
#include <QImage>

namespace korvel {

// A new line at each CR LF, line i with the top of its character cell at
// rect.top + i * lineHeight, from rect.left, everything clipped to the rectangle
// (a line wider than it is cut, not wrapped), in textColor on an opaque
// backColor behind the characters. Antialiasing is as the font asks for it.
void drawTextLines(QImage& image, const QString& text, const PixelRect& rect, const QFont& font,
                   QRgb textColor, QRgb backColor, int lineHeight);

} // namespace korvel
