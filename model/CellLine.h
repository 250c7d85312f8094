#pragma once

#include "model/SourceImage.h"

#include <cstdint>
#include <vector>

namespace korvel {

// The cells of the 8-connected line from `from` to `to` that lie inside a grid of
// width x height, in order from `from`. `from` itself is left out, as the
// previous step of a stroke already set it, unless the line is that one cell.
// Each step along the longer axis takes the nearest cell on the shorter one
// (Bresenham's line); only the steps whose cell can lie inside are visited, so
// ends far outside the grid cost nothing.
std::vector<CellPoint> LineCells(CellPoint from, CellPoint to, std::int32_t width,
                                 std::int32_t height);

} // namespace korvel
