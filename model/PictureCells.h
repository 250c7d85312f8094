#pragma once

#include "base/RgbaImage.h"
#include "model/SourceImage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvel {

// A picture is taken in at no more than this many cells a side.
inline constexpr std::int32_t PictureGridSide = 100;
// Above this many pixels a picture is not taken in, which keeps every sum of the
// averaging within 64 bits; the decoder's own limit lies far below it.
inline constexpr std::uint64_t MaxPicturePixels = std::uint64_t{1} << 32;

struct CellGridSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(CellGridSize, CellGridSize) = default;
};

// The shape of the rectangle of a picture that one cell stands for: that of a
// digit as the reader sees it, its advance over its line height (the ten
// digits' advances over ten line heights keep a mean exact). Square by default.
struct CellAspect {
    std::int64_t advance = 1;
    std::int64_t lineHeight = 1;
};

// One cell per pixel up to PictureGridSide pixels a side, so pixel art comes in
// as drawn. A larger picture is cut into rectangles of the cell aspect, so that
// the revealed picture keeps its proportions: its longer side, counted in such
// rectangles, becomes PictureGridSide cells, and the other is scaled alike and
// rounded to the nearest cell, halves up, at least 1 and at most its pixels (in
// square cells: 300 x 150 -> 100 x 50, 1000 x 3 -> 100 x 1; in cells of 8 by
// 12: 400 x 400 -> 100 x 67). A side of 0 or less, or of the aspect, gives 0 x 0.
CellGridSize PictureGridSize(std::int32_t pixelWidth, std::int32_t pixelHeight,
                             CellAspect aspect = {});

// Each cell's luminance, row after row, over a grid that divides the picture
// into equal, generally fractional, pixel rectangles. Each pixel is composited
// over white by its alpha and weighted by the area of it that the cell covers;
// the cell's level is the luminance 0.299 R + 0.587 G + 0.114 B of that average
// colour, computed exactly and rounded once, halves up. Rounding each pixel
// first would move levels by one. Reads each row once, top to bottom. Empty
// when the picture has no pixels or more than MaxPicturePixels, or the grid has
// a side of less than 1 or more than the picture's.
std::vector<std::uint8_t> CellLuminances(RgbaRows& rows, CellGridSize grid);
std::vector<std::uint8_t> CellLuminances(const RgbaImage& image, CellGridSize grid);

// Each cell's luminance as above, and its coverage: the area-weighted mean of
// its pixels' alpha, rounded once, halves up. One pass over the rows, which
// stops before the next row once `cancelled` is set, giving none.
struct CellLevels {
    std::vector<std::uint8_t> luminance;
    std::vector<std::uint8_t> alpha;
};
CellLevels CellLevelsOf(RgbaRows& rows, CellGridSize grid,
                        const std::atomic<bool>* cancelled = nullptr);

// Otsu's threshold: the smallest level that maximises the between-class
// variance of the levels' 256-bin histogram, compared exactly, so that ties
// between levels apart go to the lower one. None when fewer than two distinct
// levels occur, or for more than MaxOtsuLevels levels (a grid has at most
// PictureGridSide * PictureGridSide).
inline constexpr std::size_t MaxOtsuLevels = std::size_t{1} << 18;
std::optional<std::uint8_t> OtsuThreshold(std::span<const std::uint8_t> levels);

struct PictureCells {
    CellGridSize size;
    // Row after row, each row from the left.
    std::vector<CellPoint> painted;
};

// The picture's cells on a grid of PictureGridSize: a cell is painted where its
// luminance is at most the Otsu threshold. Where every cell has the same
// luminance, the coverage decides: a cell is painted where it is at least 128,
// so that a light shape on transparency comes in as its shape; where the
// coverage is the same everywhere too, every cell is painted if that one level
// is below 128, none otherwise. A picture without pixels, one whose buffer does
// not hold exactly four bytes for each of its pixels, or one of more than
// MaxPicturePixels gives 0 x 0, and so does a conversion cancelled: it looks at
// `cancelled` before each row.
PictureCells ConvertPicture(RgbaRows& rows, CellAspect aspect = {},
                            const std::atomic<bool>* cancelled = nullptr);
PictureCells ConvertPicture(const RgbaImage& image, CellAspect aspect = {});

} // namespace korvel
