#include "raster/PlanePicture.h"

#include "raster/Clones.h"
#include "raster/PixelRows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace korvel {

namespace {

using Word = BitPlane::Word;
constexpr int WordBits = BitPlane::WordBits;

// Eight pixels of one of two colours for each byte of bits, bit i to pixel i.
// A vector of 32 bytes, so that its load is aligned and its store one
// instruction where the processor has AVX2.
using EightPixelValues = QRgb __attribute__((vector_size(8 * sizeof(QRgb))));
using EightPixels = std::array<EightPixelValues, 256>;

void makeEightPixels(EightPixels& pixels, QRgb set, QRgb clear)
{
    for (std::size_t bits = 0; bits < pixels.size(); ++bits)
        for (std::size_t i = 0; i < 8; ++i)
            pixels[bits][i] = bits & (std::size_t{1} << i) ? set : clear;
}

// A row's pixels from the bits of a | b, 8 at a time, those past the last
// whole byte at the end. Storing is all the work: with AVX2 the 8 pixels are
// one store, as in the library's own fill.
KORVEL_CLONED void writeEightPixels(QRgb* line, int width, const Word* a, const Word* b,
                                    const EightPixels& pixels)
{
    const int whole = width / 8;
    for (int i = 0; i * 8 < whole; ++i) {
        const Word bits = a[i] | b[i];
        const int count = std::min(whole - i * 8, 8);
        // Mostly all 64 pixels are set, as around the holes of filled digit text.
        if (bits == ~Word{0} && count == 8) {
            const EightPixelValues values = pixels[0xFF];
            for (int group = 0; group < 8; ++group)
                std::memcpy(line + (i * 8 + group) * 8, &values, sizeof values);
            continue;
        }
        for (int group = 0; group < count; ++group) {
            const EightPixelValues values = pixels[(bits >> (group * 8)) & 0xFF];
            std::memcpy(line + (i * 8 + group) * 8, &values, sizeof values);
        }
    }
    if (const int rest = width % 8) {
        const int word = whole / 8;
        const EightPixelValues values = pixels[((a[word] | b[word]) >> (whole % 8 * 8)) & 0xFF];
        std::memcpy(line + whole * 8, &values, sizeof(QRgb) * rest);
    }
}

// Every pixel of the picture, those set in filled (a row of none where it is
// null) in the fill colour.
void writePicture(QImage& image, const PlanePicture& picture, const BitPlane* filled, QRgb fill)
{
    Q_ASSERT(image.depth() == 32 && picture.plane.width() == image.width()
             && picture.plane.height() == image.height());
    const BitPlane& plane = picture.plane;
    const int width = image.width();
    const int words = plane.words();
    const QRgb set = picture.set;
    const QRgb clear = picture.clear;
    const PixelRows lines(image);
    const std::vector<Word> none(filled ? 0 : static_cast<std::size_t>(words));
    // Made when a row first needs them. Mostly the fill has the colour of the
    // set pixels, as a fill in the text's colour around the holes of its
    // glyphs, and a pixel is then of one colour or the other.
    std::optional<EightPixels> setOrClear;
    std::optional<EightPixels> fillOrClear;
    const auto table
        = [](std::optional<EightPixels>& pixels, QRgb one, QRgb zero) -> const EightPixels& {
        if (!pixels) {
            pixels.emplace();
            makeEightPixels(*pixels, one, zero);
        }
        return *pixels;
    };
    std::vector<std::uint8_t> filledBytes(static_cast<std::size_t>(words) * WordBits);
    std::vector<std::uint8_t> setBytes(filledBytes.size());
    for (int y = 0; y < image.height(); ++y) {
        const Word* filledRow = filled ? (*filled)[y] : none.data();
        const Word* bits = plane[y];
        QRgb* line = lines[y];
        if (BitPlane::noneSet(filledRow, words)) {
            writeEightPixels(line, width, bits, bits, table(setOrClear, set, clear));
        } else if (fill == set) {
            writeEightPixels(line, width, bits, filledRow, table(fillOrClear, fill, clear));
        } else {
            BitPlane::spreadToBytes(filledRow, words, filledBytes.data());
            BitPlane::spreadToBytes(bits, words, setBytes.data());
            // Selects by masks rather than branches, so that the loop vectorizes.
            const auto* f = reinterpret_cast<const std::int8_t*>(filledBytes.data());
            const auto* s = reinterpret_cast<const std::int8_t*>(setBytes.data());
            for (int x = 0; x < width; ++x) {
                const auto inFill = static_cast<QRgb>(std::int32_t{f[x]});
                const auto inSet = static_cast<QRgb>(std::int32_t{s[x]});
                line[x] = (inFill & fill) | (~inFill & ((inSet & set) | (~inSet & clear)));
            }
        }
    }
}

} // namespace

void writePlanePicture(QImage& image, const PlanePicture& picture)
{
    writePicture(image, picture, nullptr, 0);
}

void writePlanePicture(QImage& image, const PlanePicture& picture, const BitPlane& filled,
                       QRgb fill)
{
    Q_ASSERT(filled.width() == image.width() && filled.height() == image.height());
    writePicture(image, picture, &filled, fill);
}

} // namespace korvel
