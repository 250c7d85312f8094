/*
 * Walks a line by step number along its longer axis and computes each cell directly from that
 * number. No error term is carried between steps, so the loop can begin mid-line once clipSteps
 * has cut the range to the grid.
 */
#include "model/CellLine.h"

#include <algorithm>
#include <cstdlib>

namespace korvel {

namespace {

// Wide enough for the products of two int32 differences, whatever the ends.
__extension__ using Wide = __int128;

// The steps i (1 <= i <= n) at which start + sign * i lies in 0 .. extent - 1.
void clipSteps(std::int64_t start, std::int64_t sign, std::int64_t extent, std::int64_t& first,
               std::int64_t& last)
{
    // As sign is 1 or -1, these are the steps that land on cells 0 and extent - 1; start 12, sign
    // -1, extent 10 gives 12 and 3, so steps 3 to 12 remain.
    const std::int64_t toZero = sign * (0 - start);
    const std::int64_t toEnd = sign * (extent - 1 - start);
    first = std::max(first, std::min(toZero, toEnd));
    last = std::min(last, std::max(toZero, toEnd));
}

} // namespace

std::vector<CellPoint> LineCells(CellPoint from, CellPoint to, std::int32_t width,
                                 std::int32_t height)
{
    const auto inside = [&](std::int64_t x, std::int64_t y) {
        return x >= 0 && x < width && y >= 0 && y < height;
    };
    std::vector<CellPoint> cells;
    if (width <= 0 || height <= 0)
        return cells;
    if (from == to) {
        if (inside(from.x, from.y))
            cells.push_back(from);
        return cells;
    }

    // Widened before subtracting, as the difference of two int32 values can overflow int32.
    const std::int64_t dx = std::int64_t{to.x} - from.x;
    const std::int64_t dy = std::int64_t{to.y} - from.y;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t major = alongX ? std::llabs(dx) : std::llabs(dy);
    const std::int64_t minor = alongX ? std::llabs(dy) : std::llabs(dx);
    const std::int64_t majorStart = alongX ? from.x : from.y;
    const std::int64_t minorStart = alongX ? from.y : from.x;
    const std::int64_t majorSign = (alongX ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorSign = (alongX ? dy : dx) < 0 ? -1 : 1;

    std::int64_t first = 1;
    std::int64_t last = major;
    clipSteps(majorStart, majorSign, alongX ? width : height, first, last);
    // An empty range would turn negative here and become a huge size_t.
    if (first <= last)
        cells.reserve(static_cast<std::size_t>(last - first + 1));
    for (std::int64_t i = first; i <= last; ++i) {
        // The shorter axis rounded to the nearest cell, halves away from `from`.
        const std::int64_t m = majorStart + majorSign * i;
        // With major 4 and minor 2, steps 1 to 4 give 1, 1, 2, 2.
        const auto rounded
            = static_cast<std::int64_t>((Wide{2} * i * minor + major) / (Wide{2} * major));
        const std::int64_t n = minorStart + minorSign * rounded;
        const std::int64_t x = alongX ? m : n;
        const std::int64_t y = alongX ? n : m;
        // Only the longer axis was clipped, so the shorter one can still be outside.
        if (inside(x, y))
            cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    }
    return cells;
}

} // namespace korvel
