// The boundary flood fill, on 32-bit (RGB32) images and on pictures of two
// colours held as a bit plane.
#pragma once

#include "raster/BitPlane.h"
#include "raster/PlanePicture.h"

#include <QImage>
#include <QPoint>
#include <QRgb>

namespace korvel {

// Paints with fill every pixel reachable from seed through the four edge
// neighbours without crossing a pixel of the boundary colour; colours compare by
// RGB alone. A seed outside the image or on the boundary colour paints nothing.
void floodFill(QImage& image, QPoint seed, QRgb boundary, QRgb fill);

// Writes picture into every pixel of image, its size, and fills it as the
// other floodFill would fill it once written: the pixels are the same, but the
// image is written once and never read. reached is the fill's own, handed in
// so that its memory is kept from one fill to the next.
void floodFill(QImage& image, const PlanePicture& picture, QPoint seed, QRgb boundary, QRgb fill,
               BitPlane& reached);

} // namespace korvel
