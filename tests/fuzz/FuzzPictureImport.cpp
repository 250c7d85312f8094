/*
 * Checks the picture-to-cells conversion against slower reference versions written in floating
 * point or by brute force, and aborts at the first difference so that the fuzzer reports the
 * input. A run first compares the grid size for arbitrary sides, then builds a small picture from
 * a palette and compares its grid size, cell levels and alphas, threshold and painted cells in
 * that order. Later checks rest on earlier ones: the reference grid bounds the cell loops, and the
 * model's levels, once checked, feed the threshold and painting references.
 */
#include "model/PictureCells.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace korvel;

namespace {

[[noreturn]] void fail(const char* what, long long a = 0, long long b = 0)
{
    std::fprintf(stderr, "%s (%lld, %lld)\n", what, a, b);
    std::abort();
}

void require(bool ok, const char* what, long long a = 0, long long b = 0)
{
    if (!ok)
        fail(what, a, b);
}

// The reference: the same rules written plainly, in floating point where the
// model counts in whole numbers.
// A cell is a rectangle of advance x lineHeight; the side with more of them
// takes 100 cells (or one a pixel, where it has fewer), the other follows.
CellGridSize referenceGridSize(std::int32_t width, std::int32_t height, std::int64_t advance,
                               std::int64_t lineHeight)
{
    // The fuzzed advance and line height may be 0, so this also keeps the division in follow from
    // meeting a zero divisor.
    if (width <= 0 || height <= 0 || advance <= 0 || lineHeight <= 0)
        return {};
    // A picture that fits keeps one cell a pixel whatever the aspect: 40 x 30 pixels give 40 x 30
    // cells.
    if (width <= 100 && height <= 100)
        return {width, height};
    // Rectangles across and down, times advance * lineHeight: whole numbers.
    const double across = static_cast<double>(width) * static_cast<double>(lineHeight);
    const double down = static_cast<double>(height) * static_cast<double>(advance);
    // Rounds halves up and keeps at least one cell, so a very thin picture does not vanish. For
    // 200 x 100 pixels with advance 1 and line height 2, across is 400 and down is 100; the width
    // takes 100 cells and the height follows with 100 * 100 / 400 = 25.
    const auto follow = [](std::int32_t cells, double mine, double other, std::int32_t pixels) {
        const double exact = cells * mine / other;
        return std::clamp<std::int32_t>(static_cast<std::int32_t>(std::floor(exact + 0.5)), 1,
                                        pixels);
    };
    // On a tie the width leads, and that shows in the result. For 50 x 200 pixels with advance 4
    // and line height 16, both products are 800: leading by width gives 50 x 50 cells, while
    // leading by height would give 50 x 100.
    if (across >= down) {
        const std::int32_t cells = std::min(width, 100);
        return {cells, follow(cells, down, across, height)};
    }
    const std::int32_t cells = std::min(height, 100);
    return {follow(cells, across, down, width), cells};
}

double referencePixelLevel(const RgbaImage& image, std::int32_t x, std::int32_t y)
{
    const std::uint8_t* p = &image.bytes[(static_cast<std::size_t>(y) * image.width + x) * 4];
    const double alpha = p[3] / 255.0;
    // Blends the colour onto white, so a fully transparent pixel counts as level 255 whatever its
    // colour bytes hold.
    const auto over = [alpha](std::uint8_t c) { return c * alpha + 255.0 * (1.0 - alpha); };
    return 0.299 * over(p[0]) + 0.587 * over(p[1]) + 0.114 * over(p[2]);
}

// The cell's rectangle in pixels, each pixel's value weighted by the part of it inside.
template <typename PixelValue>
double referenceCellMean(const RgbaImage& image, CellGridSize grid, std::int32_t cx,
                         std::int32_t cy, PixelValue value)
{
    // Cells need not end on pixel borders. With 150 pixels over 100 cells a cell is 1.5 pixels
    // wide, so cell 1 spans 1.5 to 3 and takes half of pixel 1 and the whole of pixel 2.
    const double cellWidth = static_cast<double>(image.width) / grid.width;
    const double cellHeight = static_cast<double>(image.height) / grid.height;
    const double left = cx * cellWidth, right = (cx + 1) * cellWidth;
    const double top = cy * cellHeight, bottom = (cy + 1) * cellHeight;
    double sum = 0;
    // The truncated start is the first pixel the cell touches. The test against the image height
    // stops a bottom edge that floating point put slightly past the picture from reading beyond
    // its last row; the x loop does the same for the width.
    for (auto y = static_cast<std::int32_t>(top); y < bottom && y < image.height; ++y) {
        const double yCover = std::min(y + 1.0, bottom) - std::max<double>(y, top);
        for (auto x = static_cast<std::int32_t>(left); x < right && x < image.width; ++x) {
            const double xCover = std::min(x + 1.0, right) - std::max<double>(x, left);
            sum += xCover * yCover * value(x, y);
        }
    }
    return sum / (cellWidth * cellHeight);
}

// For every level, both classes counted afresh; the variances are compared as
// exact fractions, since equal ones must go to the lower level.
int referenceThreshold(const std::vector<std::uint8_t>& levels)
{
    // The grid has up to 100 x 100 cells, so the squared difference can reach about 4e19, beyond a
    // signed 64-bit integer, before it is even multiplied by a denominator.
    __extension__ using Wide = __int128;
    int best = -1;
    Wide bestNumerator = 0, bestDenominator = 1;
    for (int t = 0; t < 256; ++t) {
        long long darkCount = 0, darkSum = 0, lightCount = 0, lightSum = 0;
        for (std::uint8_t level : levels) {
            if (level <= t) {
                ++darkCount;
                darkSum += level;
            } else {
                ++lightCount;
                lightSum += level;
            }
        }
        // A split needs cells on both sides. If the levels are all 70, the dark side is empty
        // below t = 70 and the light side from there on, so the result stays -1.
        if (darkCount == 0 || lightCount == 0)
            continue;
        // darkCount * lightCount * (darkMean - lightMean)^2, times the count squared.
        const Wide difference = Wide{darkSum} * lightCount - Wide{lightSum} * darkCount;
        const Wide numerator = difference * difference;
        const Wide denominator = Wide{darkCount} * lightCount;
        // Cross-multiplying compares the fractions without division; both denominators are
        // positive, so the order holds. The strict comparison keeps the first of equal splits: for
        // levels 10 and 200, t from 10 to 199 split alike and 10 is returned.
        if (best < 0 || numerator * bestDenominator > bestNumerator * denominator) {
            best = t;
            bestNumerator = numerator;
            bestDenominator = denominator;
        }
    }
    return best;
}

void checkGridSize(std::int32_t width, std::int32_t height, CellAspect aspect)
{
    const CellGridSize size = PictureGridSize(width, height, aspect);
    const CellGridSize expected
        = referenceGridSize(width, height, aspect.advance, aspect.lineHeight);
    require(size.width == expected.width, "grid width", width, height);
    require(size.height == expected.height, "grid height", width, height);
}

} // namespace

// Any pair of sides for the grid size alone, then a picture of up to 300 x 300
// pixels drawn with a palette of up to 8 colours from the input, the rest of the
// input giving the palette indices over and over.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto anyWidth = input.ConsumeIntegral<std::int32_t>();
    const auto anyHeight = input.ConsumeIntegral<std::int32_t>();
    // Ten digits' advances over ten line heights, of faces from 1 to 200 px.
    const CellAspect aspect{input.ConsumeIntegralInRange<std::int64_t>(0, 2000),
                            input.ConsumeIntegralInRange<std::int64_t>(0, 2000)};
    // These sides may be negative or huge, which is fine here because no picture is allocated for
    // them.
    checkGridSize(anyWidth, anyHeight, aspect);

    RgbaImage image;
    image.width = input.ConsumeIntegralInRange<std::int32_t>(1, 300);
    image.height = input.ConsumeIntegralInRange<std::int32_t>(1, 300);
    // At least one colour of four bytes, so the modulo by the colour count below cannot divide by
    // zero.
    std::vector<std::uint8_t> palette(input.ConsumeIntegralInRange<std::size_t>(1, 8) * 4);
    for (std::uint8_t& byte : palette)
        byte = input.ConsumeIntegral<std::uint8_t>();
    const std::vector<std::uint8_t> indices = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    const std::size_t colours = palette.size() / 4;
    for (std::size_t p = 0; p < pixels; ++p) {
        // With no input left for indices the whole picture takes the first colour.
        const std::size_t colour = indices.empty() ? 0 : indices[p % indices.size()] % colours;
        image.bytes.insert(image.bytes.end(), palette.begin() + colour * 4,
                           palette.begin() + colour * 4 + 4);
    }

    checkGridSize(image.width, image.height, aspect);
    const PictureCells cells = ConvertPicture(image, aspect);
    const CellGridSize grid
        = referenceGridSize(image.width, image.height, aspect.advance, aspect.lineHeight);
    require(cells.size == grid, "converted size", cells.size.width, cells.size.height);
    // The sides are at least 1 here, so an empty grid comes from an advance or line height of 0,
    // and there are no cells left to compare.
    if (grid.width == 0)
        return 0;

    RgbaImageRows rows(image);
    const CellLevels cellLevels = CellLevelsOf(rows, grid);
    const std::vector<std::uint8_t>& levels = cellLevels.luminance;
    const std::vector<std::uint8_t>& alphas = cellLevels.alpha;
    require(levels.size() == static_cast<std::size_t>(grid.width) * grid.height, "level count",
            static_cast<long long>(levels.size()));
    require(alphas.size() == levels.size(), "alpha count", static_cast<long long>(alphas.size()));
    require(CellLuminances(image, grid) == levels, "luminances alone are the same");
    for (std::int32_t y = 0; y < grid.height; ++y)
        for (std::int32_t x = 0; x < grid.width; ++x) {
            const std::size_t k = static_cast<std::size_t>(y) * grid.width + x;
            const double expected = referenceCellMean(
                image, grid, x, y, [&](auto px, auto py) { return referencePixelLevel(image, px, py); });
            // Half a level is what rounding to a whole number may cost, and the 1e-9 absorbs
            // floating-point error. An exact mean of 127.5 therefore passes as 127 or 128.
            require(std::abs(levels[k] - expected) <= 0.5 + 1e-9,
                    "cell level is the rounded average", x, y);
            const double coverage = referenceCellMean(image, grid, x, y, [&](auto px, auto py) {
                return image.bytes[(static_cast<std::size_t>(py) * image.width + px) * 4 + 3];
            });
            require(std::abs(alphas[k] - coverage) <= 0.5 + 1e-9,
                    "cell coverage is the rounded average alpha", x, y);
        }

    // Computed from the model's levels, not from the reference means, because a mean close to a
    // half could round differently and shift the threshold.
    const int threshold = referenceThreshold(levels);
    const std::optional<std::uint8_t> modelThreshold = OtsuThreshold(levels);
    require(modelThreshold.has_value() == (threshold >= 0),
            "a threshold exactly when two levels occur", threshold);
    require(!modelThreshold || *modelThreshold == threshold, "threshold",
            modelThreshold.value_or(0), threshold);
    // Of one level, the coverage decides where it differs, else the level.
    bool evenCoverage = true;
    for (std::uint8_t alpha : alphas)
        evenCoverage = evenCoverage && alpha == alphas.front();
    std::vector<CellPoint> painted;
    for (std::int32_t y = 0; y < grid.height; ++y)
        for (std::int32_t x = 0; x < grid.width; ++x) {
            const std::size_t k = static_cast<std::size_t>(y) * grid.width + x;
            // A threshold splits by level, with the threshold itself counted as dark. Without one,
            // a white drawing on a transparent ground has level 255 throughout but uneven alphas,
            // so cells with alpha of 128 or more are painted. An even picture is painted whole or
            // not at all, by its level against 128.
            const bool dark = threshold >= 0 ? levels[k] <= threshold
                : !evenCoverage              ? alphas[k] >= 128
                                             : levels[k] < 128;
            if (dark)
                painted.push_back({x, y});
        }
    // The comparison includes the order: row by row from the top, left to right.
    require(cells.painted == painted, "painted cells", static_cast<long long>(cells.painted.size()),
            static_cast<long long>(painted.size()));

    // One byte short of four per pixel. This comes last because it spoils the picture that the
    // checks above read.
    image.bytes.pop_back();
    const PictureCells refused = ConvertPicture(image, aspect);
    require(refused.size == CellGridSize{} && refused.painted.empty(),
            "a short buffer gives nothing");
    return 0;
}
