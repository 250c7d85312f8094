#include "model/PictureCells.h"

#include <algorithm>
#include <array>
#include <functional>

namespace korvel {

namespace {

__extension__ using Wide = unsigned __int128;

// A pixel's luminance composited over white, times 255 * 1000 so that it is a
// whole number: each channel times 255 is c * a + 255 * (255 - a), and the
// weights times 1000 are 299, 587 and 114.
constexpr std::uint64_t LuminanceScale = 255 * 1000;

// Composited over white each channel times 255 is c * a + 255 * (255 - a), so
// the sum of the weighted channels is a * (299 r + 587 g + 114 b) plus
// 255 * 1000 * (255 - a): at most 255 * 255 * 1000, within 32 bits.
void scaledLuminances(const std::uint8_t* row, std::int64_t width, RgbaRows::Order order,
                      std::uint32_t* luminances, std::uint8_t* alphas)
{
    const int red = order == RgbaRows::Order::Bgra ? 2 : 0;
    const int blue = 2 - red;
    for (std::int64_t i = 0; i < width; ++i) {
        const std::uint8_t* pixel = row + 4 * i;
        const std::uint32_t alpha = pixel[3];
        const std::uint32_t weighted = 299u * pixel[red] + 587u * pixel[1] + 114u * pixel[blue];
        luminances[i] = alpha * weighted + 1000u * 255u * (255u - alpha);
        alphas[i] = pixel[3];
    }
}

bool holdsPixels(const RgbaRows& rows)
{
    return rows.width() > 0 && rows.height() > 0
        && static_cast<std::uint64_t>(rows.width()) * static_cast<std::uint64_t>(rows.height())
        <= MaxPicturePixels;
}

} // namespace

CellGridSize PictureGridSize(std::int32_t pixelWidth, std::int32_t pixelHeight, CellAspect aspect)
{
    if (pixelWidth <= 0 || pixelHeight <= 0 || aspect.advance <= 0 || aspect.lineHeight <= 0)
        return {};
    if (pixelWidth <= PictureGridSide && pixelHeight <= PictureGridSide)
        return {pixelWidth, pixelHeight};
    // Across, the picture is width / advance rectangles, down height / lineHeight;
    // compared and scaled in 128 bits, every product stays exact.
    const Wide across = Wide{static_cast<std::uint64_t>(pixelWidth)}
        * static_cast<std::uint64_t>(aspect.lineHeight);
    const Wide down = Wide{static_cast<std::uint64_t>(pixelHeight)}
        * static_cast<std::uint64_t>(aspect.advance);
    // The longer side takes PictureGridSide cells, or one a pixel where it has
    // fewer pixels; the other follows it.
    const auto scaled = [](Wide shorter, Wide longer, std::int32_t longerCells,
                           std::int32_t pixels) {
        const Wide cells = (2 * shorter * static_cast<Wide>(longerCells) + longer) / (2 * longer);
        return static_cast<std::int32_t>(std::clamp<Wide>(cells, 1, static_cast<Wide>(pixels)));
    };
    if (across >= down) {
        const std::int32_t width = std::min(PictureGridSide, pixelWidth);
        return {width, scaled(down, across, width, pixelHeight)};
    }
    const std::int32_t height = std::min(PictureGridSide, pixelHeight);
    return {scaled(across, down, height, pixelWidth), height};
}

CellLevels CellLevelsOf(RgbaRows& image, CellGridSize grid, const std::atomic<bool>* cancelled)
{
    if (!holdsPixels(image) || grid.width < 1 || grid.width > image.width() || grid.height < 1
        || grid.height > image.height())
        return {};
    // Horizontal coordinates are taken times the grid's width and vertical ones
    // times its height, so that every edge is a whole number: pixel i spans
    // [i * columns, (i + 1) * columns), cell x spans [x * width, (x + 1) * width),
    // and every cell's area is width * height. The sums stay below
    // MaxPicturePixels * 255 * 255 * 1000, well within 64 bits.
    const std::int64_t width = image.width(), height = image.height();
    const std::int64_t columns = grid.width, rows = grid.height;
    std::vector<std::uint64_t> rowSums(static_cast<std::size_t>(columns));
    std::vector<std::uint64_t> rowAlphas(static_cast<std::size_t>(columns));
    std::vector<std::uint64_t> cellSums(static_cast<std::size_t>(columns * rows));
    std::vector<std::uint64_t> cellAlphas(static_cast<std::size_t>(columns * rows));
    std::vector<std::uint32_t> luminances(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> pixelAlphas(static_cast<std::size_t>(width));
    const RgbaRows::Order order = image.order();
    for (std::int64_t j = 0; j < height; ++j) {
        if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed))
            return {};
        scaledLuminances(image.row(static_cast<std::int32_t>(j)), width, order, luminances.data(),
                         pixelAlphas.data());
        for (std::int64_t x = 0; x < columns; ++x) {
            // The pixels a cell's span covers whole count `columns` times; at most
            // the first and the last are cut by its edges.
            const std::int64_t left = x * width, right = left + width;
            const std::int64_t first = left / columns, last = (right - 1) / columns;
            const auto edge = [&](std::int64_t i) {
                return static_cast<std::uint64_t>(std::min((i + 1) * columns, right)
                                                  - std::max(i * columns, left));
            };
            std::uint64_t sum = edge(first) * luminances[static_cast<std::size_t>(first)];
            std::uint64_t alpha = edge(first) * pixelAlphas[static_cast<std::size_t>(first)];
            if (last > first) {
                std::uint64_t inner = 0, innerAlpha = 0;
                for (std::int64_t i = first + 1; i < last; ++i) {
                    inner += luminances[static_cast<std::size_t>(i)];
                    innerAlpha += pixelAlphas[static_cast<std::size_t>(i)];
                }
                sum += static_cast<std::uint64_t>(columns) * inner
                    + edge(last) * luminances[static_cast<std::size_t>(last)];
                alpha += static_cast<std::uint64_t>(columns) * innerAlpha
                    + edge(last) * pixelAlphas[static_cast<std::size_t>(last)];
            }
            rowSums[static_cast<std::size_t>(x)] = sum;
            rowAlphas[static_cast<std::size_t>(x)] = alpha;
        }
        const std::int64_t top = j * rows, bottom = top + rows;
        for (std::int64_t y = top / height; y * height < bottom; ++y) {
            const auto cover = static_cast<std::uint64_t>(std::min((y + 1) * height, bottom)
                                                          - std::max(y * height, top));
            std::uint64_t* cells = cellSums.data() + y * columns;
            std::uint64_t* alphas = cellAlphas.data() + y * columns;
            for (std::int64_t x = 0; x < columns; ++x) {
                cells[x] += cover * rowSums[static_cast<std::size_t>(x)];
                alphas[x] += cover * rowAlphas[static_cast<std::size_t>(x)];
            }
        }
    }
    const auto rounded = [](std::uint64_t sum, std::uint64_t whole) {
        return static_cast<std::uint8_t>(sum / whole + (2 * (sum % whole) >= whole ? 1 : 0));
    };
    const auto area = static_cast<std::uint64_t>(width * height);
    CellLevels levels{std::vector<std::uint8_t>(cellSums.size()),
                      std::vector<std::uint8_t>(cellSums.size())};
    for (std::size_t k = 0; k < cellSums.size(); ++k) {
        levels.luminance[k] = rounded(cellSums[k], area * LuminanceScale);
        levels.alpha[k] = rounded(cellAlphas[k], area);
    }
    return levels;
}

std::vector<std::uint8_t> CellLuminances(RgbaRows& rows, CellGridSize grid)
{
    return CellLevelsOf(rows, grid).luminance;
}

std::optional<std::uint8_t> OtsuThreshold(std::span<const std::uint8_t> levels)
{
    if (levels.size() > MaxOtsuLevels)
        return std::nullopt;
    std::array<std::uint64_t, 256> histogram{};
    std::uint64_t total = 0;
    for (std::uint8_t level : levels) {
        ++histogram[level];
        total += level;
    }
    // With w0 levels of sum s0 at or below t and w1 above, the between-class
    // variance times the count squared is (count * s0 - total * w0)^2 / (w0 * w1).
    // Candidates are compared by cross products, exact in 128 bits for up to
    // MaxOtsuLevels levels.
    const std::uint64_t count = levels.size();
    std::optional<std::uint8_t> best;
    Wide bestSquare = 0, bestProduct = 1;
    std::uint64_t below = 0, belowSum = 0;
    for (std::uint32_t t = 0; t < 256; ++t) {
        below += histogram[t];
        belowSum += t * histogram[t];
        const std::uint64_t above = count - below;
        if (below == 0 || above == 0)
            continue;
        const std::uint64_t a = count * belowSum, b = total * below;
        const Wide gap = a > b ? a - b : b - a;
        const Wide square = gap * gap, product = Wide{below} * above;
        if (square * bestProduct > bestSquare * product) {
            best = static_cast<std::uint8_t>(t);
            bestSquare = square;
            bestProduct = product;
        }
    }
    return best;
}

std::vector<std::uint8_t> CellLuminances(const RgbaImage& image, CellGridSize grid)
{
    RgbaImageRows rows(image);
    return CellLuminances(rows, grid);
}

PictureCells ConvertPicture(RgbaRows& image, CellAspect aspect, const std::atomic<bool>* cancelled)
{
    if (!holdsPixels(image))
        return {};
    PictureCells cells{PictureGridSize(image.width(), image.height(), aspect), {}};
    const CellLevels levels = CellLevelsOf(image, cells.size, cancelled);
    if (levels.luminance.empty())
        return cancelled != nullptr && cancelled->load() ? PictureCells{} : cells;
    std::function<bool(std::size_t)> painted;
    if (const std::optional<std::uint8_t> threshold = OtsuThreshold(levels.luminance))
        painted = [&, t = *threshold](std::size_t k) { return levels.luminance[k] <= t; };
    else if (std::adjacent_find(levels.alpha.begin(), levels.alpha.end(), std::not_equal_to<>())
             != levels.alpha.end())
        painted = [&](std::size_t k) { return levels.alpha[k] >= 128; };
    else if (levels.luminance.front() < 128)
        painted = [](std::size_t) { return true; };
    else
        return cells;
    for (std::int32_t y = 0; y < cells.size.height; ++y)
        for (std::int32_t x = 0; x < cells.size.width; ++x)
            if (painted(static_cast<std::size_t>(y) * static_cast<std::size_t>(cells.size.width)
                        + static_cast<std::size_t>(x)))
                cells.painted.push_back({x, y});
    return cells;
}

PictureCells ConvertPicture(const RgbaImage& image, CellAspect aspect)
{
    RgbaImageRows rows(image);
    return ConvertPicture(rows, aspect);
}

} // namespace korvel
