#include "platform/FloodFill.h"

#include "platform/ImageRows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace korvel {

namespace {

// The fill works on bit planes: growing a row's filled runs is then a few word
// operations however the runs fall, where a pixel-by-pixel scan would pay a
// mispredicted branch at the end of each of the many short runs of digit text.
using Word = BitPlane::Word;
constexpr int WordBits = BitPlane::WordBits;

bool sameRgb(QRgb a, QRgb b)
{
    return ((a ^ b) & 0x00FFFFFF) == 0;
}

// Eight bytes of 0 or 1 into the low eight bits, byte i to bit i.
Word packBytes(const std::uint8_t* bytes)
{
    Word w;
    std::memcpy(&w, bytes, sizeof w);
    return (w * 0x0102040810204080) >> 56;
}

// Eight bits into eight bytes of 0 or 0xFF, bit i to byte i.
constexpr std::array<Word, 256> ByteMasks = [] {
    std::array<Word, 256> masks{};
    for (std::size_t bits = 0; bits < masks.size(); ++bits)
        for (std::size_t i = 0; i < 8; ++i)
            if (bits & (std::size_t{1} << i))
                masks[bits] |= Word{0xFF} << (8 * i);
    return masks;
}();

// A row's words, one byte of 0 or 0xFF per pixel, for pixel loops the compiler
// vectorizes.
void spreadToBytes(const Word* row, int words, std::uint8_t* bytes)
{
    for (int i = 0; i < words; ++i) {
        for (int group = 0; group < 8; ++group) {
            const Word mask = ByteMasks[(row[i] >> (group * 8)) & 0xFF];
            std::memcpy(bytes + i * WordBits + group * 8, &mask, sizeof mask);
        }
    }
}

bool noneSet(const Word* row, int words)
{
    return std::all_of(row, row + words, [](Word w) { return w == 0; });
}

// Spreads gen towards bit 0 through the set bits of pro.
Word spreadDown(Word gen, Word pro)
{
    for (int shift = 1; shift < WordBits; shift *= 2) {
        gen |= pro & (gen >> shift);
        pro &= pro >> shift;
    }
    return gen;
}

// The pixels of an image not of the boundary colour; a row is made the first
// time the fill needs it. Members are read into locals, as the byte stores
// could alias them.
class ImageOpen {
public:
    ImageOpen(QImage& image, QRgb boundary)
        : m_rows(image)
        , m_boundary(boundary)
        , m_ready(static_cast<std::size_t>(image.height()))
        , m_bytes(static_cast<std::size_t>((image.width() + WordBits - 1) / WordBits) * WordBits)
    {
        m_open.reset(image.width(), image.height());
    }

    const Word* row(int y)
    {
        Word* open = m_open[y];
        if (m_ready[static_cast<std::size_t>(y)])
            return open;
        m_ready[static_cast<std::size_t>(y)] = 1;
        const int width = m_open.width();
        const int words = m_open.words();
        const QRgb boundary = m_boundary;
        const QRgb* line = m_rows[y];
        std::uint8_t* bytes = m_bytes.data();
        for (int x = 0; x < width; ++x)
            bytes[x] = !sameRgb(line[x], boundary);
        std::fill(bytes + width, bytes + words * WordBits, 0);
        for (int i = 0; i < words; ++i) {
            Word w = 0;
            for (int group = 0; group < 8; ++group)
                w |= packBytes(bytes + i * WordBits + group * 8) << (group * 8);
            open[i] = w;
        }
        return open;
    }

private:
    ImageRows m_rows;
    QRgb m_boundary;
    BitPlane m_open;
    std::vector<std::uint8_t> m_ready;
    std::vector<std::uint8_t> m_bytes;
};

// The pixels of a two-coloured picture not of the boundary colour: each pixel
// is of one colour where its plane bit is set and of the other elsewhere.
class PlaneOpen {
public:
    // Taken word by word from the plane as the fill reads them: most rows are
    // read once or twice, and a plane of its own would be one more to write.
    class Row {
    public:
        Row(const Word* bits, Word flip, Word all, const Word* inside)
            : m_bits(bits)
            , m_flip(flip)
            , m_all(all)
            , m_inside(inside)
        {
        }
        Word operator[](int i) const { return ((m_bits[i] ^ m_flip) | m_all) & m_inside[i]; }

    private:
        const Word* m_bits;
        Word m_flip;
        Word m_all;
        const Word* m_inside;
    };

    PlaneOpen(const BitPlane& plane, bool setOpen, bool clearOpen)
        : m_plane(plane)
        , m_flip(clearOpen && !setOpen ? ~Word{0} : 0)
        , m_all(clearOpen && setOpen ? ~Word{0} : 0)
        , m_inside(static_cast<std::size_t>(plane.words()), setOpen || clearOpen ? ~Word{0} : 0)
    {
        // Bits past the width are no pixels and must never join two rows.
        m_inside.back() &= BitPlane::span(plane.words() - 1, 0, plane.width());
    }

    Row row(int y) const { return Row(m_plane[y], m_flip, m_all, m_inside.data()); }

private:
    const BitPlane& m_plane;
    Word m_flip;
    Word m_all;
    std::vector<Word> m_inside;
};

// The reached pixels of every row, grown a row at a time from the rows above
// and below until nothing grows any more.
template <typename Open> class RowFill {
public:
    RowFill(Open& open, int width, int height, BitPlane& reached)
        : m_open(open)
        , m_height(height)
        , m_words((width + WordBits - 1) / WordBits)
        , m_reached(reached)
        , m_seeds(static_cast<std::size_t>(m_words))
        , m_queued(static_cast<std::size_t>(height))
    {
        // Rows -1 and height exist and stay empty, so every row has two neighbours.
        m_reached.reset(width, height + 2);
    }

    // A row waits on the stack whenever a neighbour has gained pixels; taken
    // up, it either gains pixels itself or ends there, so the fill ends.
    void run(QPoint seed)
    {
        std::fill(m_seeds.begin(), m_seeds.end(), 0);
        m_seeds[static_cast<std::size_t>(seed.x() / WordBits)] = Word{1} << (seed.x() % WordBits);
        spread(seed.y());
        queue(seed.y() - 1);
        queue(seed.y() + 1);
        while (!m_pending.empty()) {
            const int y = m_pending.back();
            m_pending.pop_back();
            m_queued[static_cast<std::size_t>(y)] = 0;
            if (takeSeeds(y) && spread(y)) {
                queue(y - 1);
                queue(y + 1);
            }
        }
    }

    const Word* reached(int y) { return m_reached[y + 1]; }

private:
    void queue(int y)
    {
        if (y < 0 || y >= m_height || m_queued[static_cast<std::size_t>(y)])
            return;
        m_queued[static_cast<std::size_t>(y)] = 1;
        m_pending.push_back(y);
    }

    // Open pixels of row y below or above a filled one that are not filled yet.
    // One pass: mostly some of the neighbours' pixels are new to the row but
    // not open in it.
    bool takeSeeds(int y)
    {
        const Word* above = reached(y - 1);
        const Word* below = reached(y + 1);
        const Word* done = reached(y);
        const auto open = m_open.row(y);
        Word any = 0;
        for (int i = 0; i < m_words; ++i) {
            m_seeds[i] = (above[i] | below[i]) & ~done[i] & open[i];
            any |= m_seeds[i];
        }
        return any != 0;
    }

    // Fills the whole open runs of row y that hold a seed: an addition carries
    // each seed up to the end of its run (and on into the next word), and
    // spreadDown takes it back to the start. Says whether anything was new.
    bool spread(int y)
    {
        const auto open = m_open.row(y);
        Word carry = 0;
        for (int i = 0; i < m_words; ++i) {
            const Word seeds = m_seeds[i] & open[i];
            const Word sum = open[i] + seeds;
            const Word total = sum + carry;
            carry = static_cast<Word>(sum < open[i]) | static_cast<Word>(total < sum);
            m_seeds[i] = ((total ^ open[i]) | seeds) & open[i];
        }
        Word* done = m_reached[y + 1];
        Word fromRight = 0;
        Word added = 0;
        for (int i = m_words - 1; i >= 0; --i) {
            Word run = m_seeds[i] | ((fromRight << (WordBits - 1)) & open[i]);
            // Mostly the seeds already reach back to the starts of their runs.
            if ((run >> 1) & open[i] & ~run)
                run = spreadDown(run, open[i]);
            fromRight = run & 1;
            added |= run & ~done[i];
            done[i] |= run;
        }
        return added != 0;
    }

    Open& m_open;
    int m_height;
    int m_words;
    BitPlane& m_reached;
    std::vector<Word> m_seeds;
    std::vector<std::uint8_t> m_queued;
    std::vector<int> m_pending;
};

} // namespace

void floodFill(QImage& image, QPoint seed, QRgb boundary, QRgb fill)
{
    if (!image.rect().contains(seed))
        return;
    Q_ASSERT(image.depth() == 32);
    if (sameRgb(image.pixel(seed), boundary))
        return;
    ImageOpen open(image, boundary);
    BitPlane filled;
    RowFill rows(open, image.width(), image.height(), filled);
    rows.run(seed);
    if (image.format() == QImage::Format_RGB32)
        fill |= 0xFF000000;
    const ImageRows lines(image);
    const int width = image.width();
    const int words = (width + WordBits - 1) / WordBits;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(words) * WordBits);
    for (int y = 0; y < image.height(); ++y) {
        const Word* reached = rows.reached(y);
        if (noneSet(reached, words))
            continue;
        spreadToBytes(reached, words, bytes.data());
        QRgb* line = lines[y];
        for (int x = 0; x < width; ++x)
            line[x] = bytes[x] ? fill : line[x];
    }
}

namespace {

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
__attribute__((target_clones("avx2", "default"))) void
writeEightPixels(QRgb* line, int width, const Word* a, const Word* b, const EightPixels& pixels)
{
    const int whole = width / 8;
    for (int i = 0; i * 8 < whole; ++i) {
        const Word bits = a[i] | b[i];
        const int count = std::min(whole - i * 8, 8);
        // Mostly all 64 pixels are set, the preview's black around its holes.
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

// Every pixel of the picture, those reached by a fill in its colour.
template <typename Reached>
void writePicture(QImage& image, const PlanePicture& picture, Reached reached, QRgb fill)
{
    Q_ASSERT(image.depth() == 32 && picture.plane.width() == image.width()
             && picture.plane.height() == image.height());
    const BitPlane& plane = picture.plane;
    const int width = image.width();
    const int words = plane.words();
    const QRgb set = picture.set;
    const QRgb clear = picture.clear;
    const ImageRows lines(image);
    // Made when a row first needs them. Mostly the fill has the colour of the
    // set pixels, as the preview's black on black text, and a pixel is then of
    // one colour or the other.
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
    std::vector<std::uint8_t> reachedBytes(static_cast<std::size_t>(words) * WordBits);
    std::vector<std::uint8_t> setBytes(reachedBytes.size());
    for (int y = 0; y < image.height(); ++y) {
        const Word* filled = reached(y);
        const Word* bits = plane[y];
        QRgb* line = lines[y];
        if (noneSet(filled, words)) {
            writeEightPixels(line, width, bits, bits, table(setOrClear, set, clear));
        } else if (fill == set) {
            writeEightPixels(line, width, bits, filled, table(fillOrClear, fill, clear));
        } else {
            spreadToBytes(filled, words, reachedBytes.data());
            spreadToBytes(bits, words, setBytes.data());
            // Selects by masks rather than branches, so that the loop vectorizes.
            const auto* r = reinterpret_cast<const std::int8_t*>(reachedBytes.data());
            const auto* s = reinterpret_cast<const std::int8_t*>(setBytes.data());
            for (int x = 0; x < width; ++x) {
                const auto inFill = static_cast<QRgb>(std::int32_t{r[x]});
                const auto inSet = static_cast<QRgb>(std::int32_t{s[x]});
                line[x] = (inFill & fill) | (~inFill & ((inSet & set) | (~inSet & clear)));
            }
        }
    }
}

} // namespace

void writePlanePicture(QImage& image, const PlanePicture& picture)
{
    const std::vector<Word> none(static_cast<std::size_t>(picture.plane.words()));
    writePicture(
        image, picture, [&none](int) { return none.data(); }, 0);
}

void floodFill(QImage& image, const PlanePicture& picture, QPoint seed, QRgb boundary, QRgb fill,
               BitPlane& reached)
{
    const BitPlane& plane = picture.plane;
    const auto onBoundary = [&] {
        const bool set = (plane[seed.y()][seed.x() / WordBits] >> (seed.x() % WordBits)) & 1;
        return sameRgb(set ? picture.set : picture.clear, boundary);
    };
    if (!image.rect().contains(seed) || onBoundary()) {
        writePlanePicture(image, picture);
        return;
    }
    PlaneOpen open(plane, !sameRgb(picture.set, boundary), !sameRgb(picture.clear, boundary));
    RowFill rows(open, image.width(), image.height(), reached);
    rows.run(seed);
    writePicture(
        image, picture, [&rows](int y) { return rows.reached(y); },
        image.format() == QImage::Format_RGB32 ? fill | 0xFF000000 : fill);
}

} // namespace korvel
