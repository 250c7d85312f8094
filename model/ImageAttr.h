#pragma once

#include <cstdint>

namespace korvel {

// What one cell of the source image holds. Zero is the empty cell, so a
// zero-filled column is an empty column.
enum TImageAttr : std::uint8_t {
    iaNone = 0,
    ia0 = 1,
    ia4 = 2,
    ia6 = 3,
    ia8 = 4,
    ia9 = 5,
    iaRandom = 6,
};

} // namespace korvel
