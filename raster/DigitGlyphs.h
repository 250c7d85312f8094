// Lines of ASCII digits drawn from glyphs rendered once, in place of the
// painter; the pixels are the painter's.
#pragma once

#include "raster/BitPlane.h"
#include "raster/PixelRows.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QStringView>

namespace korvel {

// Whether digits in the font are stamped: it has a pixel size, since a point
// size makes a glyph's shape depend on the device's resolution, and no
// kerning, which would make a glyph's place depend on its neighbour.
bool stampsDigitsIn(const QFont& font);

// A line of digits in a font stampsDigitsIn takes, with the top left of its
// character cell at cell, clipped to clip (within the rows' image): in
// textColor on an opaque backColor over the line's extent, as the painter
// draws it with an opaque background.
void stampDigitLine(const PixelRows& rows, QStringView line, QPoint cell, const QRect& clip,
                    const QFont& font, QRgb textColor, QRgb backColor);

// The same lines into a cleared plane, line i's cell at origin + (0, i *
// lineHeight): a bit set for each pixel of ink, cleared for each of background,
// the plane's clear bits being the background's colour. False, leaving the
// plane as it was, where some digit's glyph is wider than a word of the plane.
bool stampDigitLines(BitPlane& plane, const QList<QStringView>& lines, QPoint origin,
                     int lineHeight, const QRect& clip, const QFont& font);

} // namespace korvel
