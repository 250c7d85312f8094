#pragma once

#include "raster/BitPlane.h"

#include <QImage>
#include <QRgb>

namespace korvel {

// A picture of two colours, not yet written: set where a bit of the plane is,
// clear elsewhere.
struct PlanePicture {
    BitPlane plane;
    QRgb clear = 0;
    QRgb set = 0;
};

// Writes picture into every pixel of image, its size.
void writePlanePicture(QImage& image, const PlanePicture& picture);

// The same, but the pixels whose bit is set in filled, a plane the image's
// size, in the colour fill.
void writePlanePicture(QImage& image, const PlanePicture& picture, const BitPlane& filled,
                       QRgb fill);

} // namespace korvel
