// Stands in for the toolkit's opaque multi-line text output into a rectangle.
#pragma once

#include "platform/Canvas.h"
#include "platform/ImageRows.h"

#include <QFont>
#include <QImage>

namespace korvel {

// Into a 32-bit image: a new line at each CR LF, line i with the top of its
// character cell at rect.top + i * lineHeight, from rect.left, everything
// clipped to the rectangle (a line wider than it is cut, not wrapped), in
// textColor on an opaque backColor behind the characters. Antialiasing is as
// the font asks for it. Lines of ASCII digits in a pixel-sized font without
// kerning, the preview's, are drawn several times faster than other text.
void drawTextLines(QImage& image, const QString& text, const PixelRect& rect, const QFont& font,
                   QRgb textColor, QRgb backColor, int lineHeight);

// The same lines into a cleared plane the image's size, for an image all of
// the background colour: a bit is set where drawTextLines leaves the text
// colour and cleared where it leaves the background. Only for the stamped text (lines
// of digits whose glyphs fit a word of the plane); other text leaves the plane
// as it was and returns false.
bool drawTextLines(BitPlane& plane, const QString& text, const PixelRect& rect, const QFont& font,
                   int lineHeight);

} // namespace korvel
