#pragma once

#include <QRgb>

namespace korvel {

// count pixels in the colour: as the standard library's fill, 32 bytes at a
// time where the processor can.
void fillPixels(QRgb* pixels, int count, QRgb color);

} // namespace korvel
