// Stands in for the toolkit's boundary flood fill, on 32-bit (RGB32) images.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

namespace korvel {

// Paints with fill every pixel reachable from seed through the four edge
// neighbours without crossing a pixel of the boundary colour; colours compare by
// RGB alone. A seed outside the image or on the boundary colour paints nothing.
void floodFill(QImage& image, QPoint seed, QRgb boundary, QRgb fill);

} // namespace korvel
