#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

// A decoded picture as the toolkit layer hands it to the model: row after row
// from the top, four bytes per pixel (R, G, B, A) with no padding, alpha straight
// rather than premultiplied.
struct RgbaImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bytes;
};

} // namespace korvel
