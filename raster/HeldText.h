#pragma once

#include "raster/BitPlane.h"
#include "raster/PlanePicture.h"

#include <QImage>
#include <QPoint>
#include <QRgb>

namespace korvel {

// Text of one colour on a fill of another that covers the whole image, as one
// bit per pixel, not yet written: the image is written once, with the flood
// fill that may follow, and what the fill needs is never read back from the
// pixels. Either held or not; held, it stands for every pixel of the image.
class HeldText {
public:
    bool isHeld() const { return m_held; }

    // A cleared plane of the size, for the text to be drawn into before it is
    // held.
    BitPlane& plane(int width, int height)
    {
        m_picture.plane.reset(width, height);
        return m_picture.plane;
    }
    // The plane's set bits in the text colour, its clear ones in the fill's.
    void hold(QRgb fill, QRgb text)
    {
        m_picture.clear = fill;
        m_picture.set = text;
        m_held = true;
    }

    // Each writes every pixel of the image, its size, and holds nothing.
    void write(QImage& image);
    // With the pixels a boundary fill from the seed reaches in the colour fill.
    void writeFilled(QImage& image, QPoint seed, QRgb boundary, QRgb fill);

    void forget() { m_held = false; }

private:
    bool m_held = false;
    // Kept with their pages from one text to the next, as new ones would fault
    // every page in again.
    PlanePicture m_picture;
    BitPlane m_reached;
};

} // namespace korvel
