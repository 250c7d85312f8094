#include "model/PictureImport.h"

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
CellGridSize referenceGridSize(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
        return {};
    if (width <= 100 && height <= 100)
        return {width, height};
    const double longer = std::max(width, height);
    const auto side = [longer](std::int32_t pixels) {
        return std::max<std::int32_t>(
            1, static_cast<std::int32_t>(std::floor(pixels * 100.0 / longer + 0.5)));
    };
    return width >= height ? CellGridSize{100, side(height)} : CellGridSize{side(width), 100};
}

double referencePixelLevel(const RgbaImage& image, std::int32_t x, std::int32_t y)
{
    const std::uint8_t* p = &image.bytes[(static_cast<std::size_t>(y) * image.width + x) * 4];
    const double alpha = p[3] / 255.0;
    const auto over = [alpha](std::uint8_t c) { return c * alpha + 255.0 * (1.0 - alpha); };
    return 0.299 * over(p[0]) + 0.587 * over(p[1]) + 0.114 * over(p[2]);
}

// The cell's rectangle in pixels, each pixel weighted by the part of it inside.
double referenceCellLevel(const RgbaImage& image, CellGridSize grid, std::int32_t cx,
                          std::int32_t cy)
{
    const double cellWidth = static_cast<double>(image.width) / grid.width;
    const double cellHeight = static_cast<double>(image.height) / grid.height;
    const double left = cx * cellWidth, right = (cx + 1) * cellWidth;
    const double top = cy * cellHeight, bottom = (cy + 1) * cellHeight;
    double sum = 0;
    for (auto y = static_cast<std::int32_t>(top); y < bottom && y < image.height; ++y) {
        const double yCover = std::min(y + 1.0, bottom) - std::max<double>(y, top);
        for (auto x = static_cast<std::int32_t>(left); x < right && x < image.width; ++x) {
            const double xCover = std::min(x + 1.0, right) - std::max<double>(x, left);
            sum += xCover * yCover * referencePixelLevel(image, x, y);
        }
    }
    return sum / (cellWidth * cellHeight);
}

// For every level, both classes counted afresh; the variances are compared as
// exact fractions, since equal ones must go to the lower level.
int referenceThreshold(const std::vector<std::uint8_t>& levels)
{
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
        if (darkCount == 0 || lightCount == 0)
            continue;
        // darkCount * lightCount * (darkMean - lightMean)^2, times the count squared.
        const Wide difference = Wide{darkSum} * lightCount - Wide{lightSum} * darkCount;
        const Wide numerator = difference * difference;
        const Wide denominator = Wide{darkCount} * lightCount;
        if (best < 0 || numerator * bestDenominator > bestNumerator * denominator) {
            best = t;
            bestNumerator = numerator;
            bestDenominator = denominator;
        }
    }
    return best;
}

void checkGridSize(std::int32_t width, std::int32_t height)
{
    const CellGridSize size = PictureGridSize(width, height);
    const CellGridSize expected = referenceGridSize(width, height);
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
    checkGridSize(anyWidth, anyHeight);

    RgbaImage image;
    image.width = input.ConsumeIntegralInRange<std::int32_t>(1, 300);
    image.height = input.ConsumeIntegralInRange<std::int32_t>(1, 300);
    std::vector<std::uint8_t> palette(input.ConsumeIntegralInRange<std::size_t>(1, 8) * 4);
    for (std::uint8_t& byte : palette)
        byte = input.ConsumeIntegral<std::uint8_t>();
    const std::vector<std::uint8_t> indices = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    const std::size_t colours = palette.size() / 4;
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::size_t colour = indices.empty() ? 0 : indices[p % indices.size()] % colours;
        image.bytes.insert(image.bytes.end(), palette.begin() + colour * 4,
                           palette.begin() + colour * 4 + 4);
    }

    checkGridSize(image.width, image.height);
    const PictureCells cells = ConvertPicture(image);
    const CellGridSize grid = referenceGridSize(image.width, image.height);
    require(cells.size == grid, "converted size", cells.size.width, cells.size.height);

    const std::vector<std::uint8_t> levels = CellLuminances(image, grid);
    require(levels.size() == static_cast<std::size_t>(grid.width) * grid.height, "level count",
            static_cast<long long>(levels.size()));
    for (std::int32_t y = 0; y < grid.height; ++y)
        for (std::int32_t x = 0; x < grid.width; ++x) {
            const double expected = referenceCellLevel(image, grid, x, y);
            const std::uint8_t level = levels[static_cast<std::size_t>(y) * grid.width + x];
            require(std::abs(level - expected) <= 0.5 + 1e-9, "cell level is the rounded average",
                    x, y);
        }

    const int threshold = referenceThreshold(levels);
    const std::optional<std::uint8_t> modelThreshold = OtsuThreshold(levels);
    require(modelThreshold.has_value() == (threshold >= 0),
            "a threshold exactly when two levels occur", threshold);
    require(!modelThreshold || *modelThreshold == threshold, "threshold",
            modelThreshold.value_or(0), threshold);
    std::vector<CellPoint> painted;
    for (std::int32_t y = 0; y < grid.height; ++y)
        for (std::int32_t x = 0; x < grid.width; ++x)
            if (levels[static_cast<std::size_t>(y) * grid.width + x] <= threshold)
                painted.push_back({x, y});
    require(cells.painted == painted, "painted cells", static_cast<long long>(cells.painted.size()),
            static_cast<long long>(painted.size()));

    image.bytes.pop_back();
    const PictureCells refused = ConvertPicture(image);
    require(refused.size == CellGridSize{} && refused.painted.empty(),
            "a short buffer gives nothing");
    return 0;
}
