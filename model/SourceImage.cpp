/*
 * Grows, edits and measures the cell store, whose visible extent the caller passes in.
 * ResizeImageData must have made room first: SetAttr and SetAttrs check cells only against the
 * given width and height, and InvertImage checks nothing. PaintedExtent counts hidden cells too,
 * and ClearImage keeps the store's size.
 */
#include "model/SourceImage.h"

#include "base/Exception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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
    // A negative height would become a huge count here. Asking 20 columns of 30 cells for 10 x 40
    // gives 20 columns of 40.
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

namespace {

// One past the last cell that is not empty, eight cells at a time: the store
// is read whole at the start and the end of every undo step.
std::size_t paintedLength(const TImageColumn& column)
{
    std::size_t end = column.size();
    // Steps singly down to a multiple of eight, so a length of 30 tests cells 29 to 24 before
    // whole words are read.
    while (end % 8 != 0 && column[end - 1] == iaNone)
        --end;
    if (end % 8 != 0)
        return end;
    while (end > 0) {
        std::uint64_t word;
        // Eight one-byte cells fit the word, and it is zero only if all are iaNone; memcpy avoids
        // any alignment demand.
        std::memcpy(&word, column.data() + end - 8, sizeof word);
        if (word != 0)
            break;
        end -= 8;
    }
    while (end > 0 && column[end - 1] == iaNone)
        --end;
    return end;
}

} // namespace

CellExtent PaintedExtent(const TImageData& data)
{
    CellExtent extent;
    for (std::size_t x = 0; x < data.size(); ++x) {
        const std::size_t rows = paintedLength(data[x]);
        if (rows > 0) {
            // Columns are visited in rising order, so the last painted one decides.
            extent.columns = x + 1;
            extent.rows = std::max(extent.rows, rows);
        }
    }
    return extent;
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
