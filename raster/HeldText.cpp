/*
 * Puts the held two-colour picture into an image in one pass and then counts it as no longer held.
 */
#include "raster/HeldText.h"

#include "raster/FloodFill.h"

namespace korvel {

void HeldText::write(QImage& image)
{
    writePlanePicture(image, m_picture);
    m_held = false;
}

void HeldText::writeFilled(QImage& image, QPoint seed, QRgb boundary, QRgb fill)
{
    floodFill(image, m_picture, seed, boundary, fill, m_reached);
    m_held = false;
}

} // namespace korvel
