#pragma once

#include "model/ImageAttr.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvel {

// The cells column by column: data[x][y] is column x, row y.
using TImageColumn = std::vector<TImageAttr>;
using TImageData = std::vector<TImageColumn>;

// Sides up to this keep the grid view within 10,001 pixels and the preview
// within what the raster painter can address; larger or negative sizes are
// refused and leave the image as it was.
inline constexpr std::int32_t MaxImageSide = 1000;

bool IsStorableImageSize(std::int32_t width, std::int32_t height);

// The store only grows, to the largest width and height asked for, so that a
// picture narrowed or lowered while a size is typed comes back whole: cells
// outside a smaller size are hidden, not dropped. Afterwards every column has
// the same length, and there are at least width columns of at least height
// cells; readers take the caller's width and height as the extent. Anchored at
// the top left; cells never stored are iaNone. The size must be storable.
void ResizeImageData(TImageData& data, std::int32_t width, std::int32_t height);

// The one error the program raises itself, for a cell outside the grid;
// ordinary use never reaches it.
[[noreturn]] void throwRangeError(std::int32_t x, std::int32_t y);

inline void checkCell(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y)
{
    if (x < 0 || x >= width || y < 0 || y >= height)
        throwRangeError(x, y);
}

// The extent is given by the caller's width and height, which the data must hold.
// Inline: the digit text reads every cell through it.
inline TImageAttr GetAttr(const TImageData& data, std::int32_t width, std::int32_t height,
                          std::int32_t x, std::int32_t y)
{
    checkCell(width, height, x, y);
    return data[x][y];
}
void SetAttr(TImageData& data, std::int32_t width, std::int32_t height, std::int32_t x,
             std::int32_t y, TImageAttr attr);

struct CellPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(CellPoint, CellPoint) = default;
};

// Every cell is checked before any is stored, so a range error changes nothing.
void SetAttrs(TImageData& data, std::int32_t width, std::int32_t height,
              std::span<const CellPoint> cells, TImageAttr attr);

// How far from the top left the cells that are not empty reach: every cell
// in a column at or past `columns`, or in a row at or past `rows`, is empty.
struct CellExtent {
    std::size_t columns = 0;
    std::size_t rows = 0;
};
CellExtent PaintedExtent(const TImageData& data);

// Empties hidden cells too: after a Clear, growing the size shows nothing old.
void ClearImage(TImageData& data);

// The visible picture turned round: each painted cell of the width x height
// inside the store becomes empty, each empty one takes attr; the cells beyond,
// kept for a larger size, stay as they are.
void InvertImage(TImageData& data, std::int32_t width, std::int32_t height, TImageAttr attr);

} // namespace korvel
