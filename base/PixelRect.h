#pragma once

namespace korvel {

// A pixel rectangle whose right column and bottom row are excluded.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool isEmpty() const { return left >= right || top >= bottom; }
};

} // namespace korvel
