/*
 * Sets count consecutive pixels through std::fill; a count of zero writes nothing.
 */
#include "raster/PixelFill.h"

#include "raster/Clones.h"

#include <algorithm>

namespace korvel {

KORVEL_CLONED void fillPixels(QRgb* pixels, int count, QRgb color)
{
    std::fill(pixels, pixels + count, color);
}

} // namespace korvel
