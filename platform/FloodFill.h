#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

namespace korvel {

// Paints with fill every pixel reachable from seed through the four edge
// neighbours without crossing a pixel of the boundary colour.
void floodFill(QImage& image, QPoint seed, QRgb boundary, QRgb fill);

} // namespace korvel
