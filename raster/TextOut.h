// Opaque multi-line text output into a rectangle, as the toolkit's.
#pragma once

#include "base/PixelRect.h"
#include "raster/BitPlane.h"

#include <QFont>
#include <QImage>
#include <QRgb>
#include <QString>

namespace korvel {

// Into a 32-bit image: a new line at each CR LF, line i with the top of its
// character cell at rect.top + i * lineHeight, from rect.left, everything
// clipped to the rectangle (a line wider than it is cut, not wrapped), in
// textColor on an opaque backColor behind the characters. Antialiasing is as
// the font asks for it. Lines of ASCII digits in a pixel-sized font without
// kerning are stamped, several times faster than other text is drawn.
void drawTextLines(QImage& image, const QString& text, const PixelRect& rect, const QFont& font,
                   QRgb textColor, QRgb backColor, int lineHeight);

// The same lines into a cleared plane the image's size, for an image all of
// the background colour: a bit is set where drawTextLines leaves the text
// colour and cleared where it leaves the background. Only for text that is
// stamped whole, with every digit's glyph narrower than a word of the plane;
// other text leaves the plane as it was and returns false.
bool drawTextLines(BitPlane& plane, const QString& text, const PixelRect& rect, const QFont& font,
                   int lineHeight);

} // namespace korvel
