#include "model/SourceImage.h"

#include "base/Exception.h"

#include <algorithm>
#include <cstdio>

namespace korvel {

void throwRangeError(std::int32_t x, std::int32_t y)
{
    char message[64];
    std::snprintf(message, sizeof message, "Range error [X=%d, Y=%d]", static_cast<int>(x),
                  static_cast<int>(y));
    throw Exception(message);
}

bool IsStorableImageSize(std::int32_t width, std::int32_t height)
{
    return width >= 0 && width <= MaxImageSide && height >= 0 && height <= MaxImageSide;
}

void ResizeImageData(TImageData& data, std::int32_t width, std::int32_t height)
{
    const std::size_t rows
        = std::max(data.empty() ? 0 : data.front().size(), static_cast<std::size_t>(height));
    if (data.size() < static_cast<std::size_t>(width))
        data.resize(static_cast<std::size_t>(width));
    for (TImageColumn& column : data)
        column.resize(rows, iaNone);
}

void SetAttr(TImageData& data, std::int32_t width, std::int32_t height, std::int32_t x,
             std::int32_t y, TImageAttr attr)
{
    checkCell(width, height, x, y);
    data[x][y] = attr;
}

void SetAttrs(TImageData& data, std::int32_t width, std::int32_t height,
              std::span<const CellPoint> cells, TImageAttr attr)
{
    for (CellPoint cell : cells)
        checkCell(width, height, cell.x, cell.y);
    for (CellPoint cell : cells)
        data[cell.x][cell.y] = attr;
}

void ClearImage(TImageData& data)
{
    for (TImageColumn& column : data)
        std::fill(column.begin(), column.end(), iaNone);
}

void InvertImage(TImageData& data, std::int32_t width, std::int32_t height, TImageAttr attr)
{
    for (std::int32_t x = 0; x < width; ++x)
        for (std::int32_t y = 0; y < height; ++y) {
            TImageAttr& cell = data[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            cell = cell == iaNone ? attr : iaNone;
        }
}

} // namespace korvel
