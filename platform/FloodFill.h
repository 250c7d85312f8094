// Stands in for the toolkit's boundary flood fill, on 32-bit (RGB32) images.
#pragma once

#include "platform/ImageRows.h"

#include <QImage>
#include <QPoint>
#include <QRgb>

namespace korvel {

// Paints with fill every pixel reachable from seed through the four edge
// neighbours without crossing a pixel of the boundary colour; colours compare by
// RGB alone. A seed outside the image or on the boundary colour paints nothing.
void floodFill(QImage& image, QPoint seed, QRgb boundary, QRgb fill);

// A picture of two colours, not yet written: set where a bit of the plane is,
// clear elsewhere.
struct PlanePicture {
    BitPlane plane;
    QRgb clear = 0;
    QRgb set = 0;
};

// Writes picture into every pixel of image, its size.
void writePlanePicture(QImage& image, const PlanePicture& picture);

// Writes picture into every pixel of image, its size, and fills it as the
// other floodFill would fill it once written: the pixels are the same, but the
// image is written once and never read. reached is the fill's own, handed in
// so that its memory is kept from one fill to the next.
void floodFill(QImage& image, const PlanePicture& picture, QPoint seed, QRgb boundary, QRgb fill,
               BitPlane& reached);

} // namespace korvel
