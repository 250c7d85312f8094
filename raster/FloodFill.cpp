#include "raster/FloodFill.h"

#include "raster/PixelRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Spreads the reached bits towards bit 0 through the passable ones: each
// step doubles the distance covered, passable keeping only the bits from
// which that whole distance is passable.
Word spreadDown(Word reached, Word passable)
{
    for (int shift = 1; shift < WordBits; shift *= 2) {
        reached |= passable & (reached >> shift);
        passable &= passable >> shift;
    }
    return reached;
}

// The pixels of an image not of the boundary colour, those the fill may pass
// through; a row is made the first time the fill needs it. Members are read
// into locals, as the byte stores could alias them.
class PassablePixels {
public:
    PassablePixels(QImage& image, QRgb boundary)
        : m_rows(image)
        , m_boundary(boundary)
        , m_ready(static_cast<std::size_t>(image.height()))
        , m_bytes(static_cast<std::size_t>(BitPlane::wordsFor(image.width())) * WordBits)
    {
        m_passable.reset(image.width(), image.height());
    }

    const Word* row(int y)
    {
        Word* passable = m_passable[y];
        if (m_ready[static_cast<std::size_t>(y)])
            return passable;
        m_ready[static_cast<std::size_t>(y)] = 1;
        const int width = m_passable.width();
        const int words = m_passable.words();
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
            passable[i] = w;
        }
        return passable;
    }

private:
    PixelRows m_rows;
    QRgb m_boundary;
    BitPlane m_passable;
    std::vector<std::uint8_t> m_ready;
    std::vector<std::uint8_t> m_bytes;
};

// The pixels of a two-coloured picture not of the boundary colour: each pixel
// is of one colour where its plane bit is set and of the other elsewhere.
class PassablePlanePixels {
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

    PassablePlanePixels(const BitPlane& plane, bool setPassable, bool clearPassable)
        : m_plane(plane)
        , m_flip(clearPassable && !setPassable ? ~Word{0} : 0)
        , m_all(clearPassable && setPassable ? ~Word{0} : 0)
        , m_inside(static_cast<std::size_t>(plane.words()),
                   setPassable || clearPassable ? ~Word{0} : 0)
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
template <typename Passable> class RowFill {
public:
    RowFill(Passable& passable, int width, int height, BitPlane& reached)
        : m_passable(passable)
        , m_height(height)
        , m_words(BitPlane::wordsFor(width))
        , m_reached(reached)
        , m_none(static_cast<std::size_t>(m_words))
        , m_seeds(static_cast<std::size_t>(m_words))
        , m_queued(static_cast<std::size_t>(height))
    {
        m_reached.reset(width, height);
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

private:
    // Rows -1 and height stay empty, so that every row has two neighbours.
    const Word* reached(int y) const
    {
        return y < 0 || y >= m_height ? m_none.data() : m_reached[y];
    }

    void queue(int y)
    {
        if (y < 0 || y >= m_height || m_queued[static_cast<std::size_t>(y)])
            return;
        m_queued[static_cast<std::size_t>(y)] = 1;
        m_pending.push_back(y);
    }

    // Passable pixels of row y below or above a reached one that are not
    // reached yet. One pass: mostly some of the neighbours' pixels are new to
    // the row but not passable in it.
    bool takeSeeds(int y)
    {
        const Word* above = reached(y - 1);
        const Word* below = reached(y + 1);
        const Word* done = reached(y);
        const auto passable = m_passable.row(y);
        Word any = 0;
        for (int i = 0; i < m_words; ++i) {
            m_seeds[i] = (above[i] | below[i]) & ~done[i] & passable[i];
            any |= m_seeds[i];
        }
        return any != 0;
    }

    // Reaches the whole passable runs of row y that hold a seed: an addition
    // carries each seed up to the end of its run (and on into the next word),
    // and spreadDown takes it back to the start. Says whether anything was new.
    bool spread(int y)
    {
        const auto passable = m_passable.row(y);
        Word carry = 0;
        for (int i = 0; i < m_words; ++i) {
            const Word seeds = m_seeds[i] & passable[i];
            const Word sum = passable[i] + seeds;
            const Word total = sum + carry;
            carry = static_cast<Word>(sum < passable[i]) | static_cast<Word>(total < sum);
            m_seeds[i] = ((total ^ passable[i]) | seeds) & passable[i];
        }
        Word* done = m_reached[y];
        Word fromRight = 0;
        Word added = 0;
        for (int i = m_words - 1; i >= 0; --i) {
            Word run = m_seeds[i] | ((fromRight << (WordBits - 1)) & passable[i]);
            // Mostly the seeds already reach back to the starts of their runs.
            if ((run >> 1) & passable[i] & ~run)
                run = spreadDown(run, passable[i]);
            fromRight = run & 1;
            added |= run & ~done[i];
            done[i] |= run;
        }
        return added != 0;
    }

    Passable& m_passable;
    int m_height;
    int m_words;
    BitPlane& m_reached;
    std::vector<Word> m_none;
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
    PassablePixels passable(image, boundary);
    BitPlane reached;
    RowFill(passable, image.width(), image.height(), reached).run(seed);
    if (image.format() == QImage::Format_RGB32)
        fill |= 0xFF000000;
    const PixelRows lines(image);
    const int width = image.width();
    const int words = reached.words();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(words) * WordBits);
    for (int y = 0; y < image.height(); ++y) {
        const Word* row = reached[y];
        if (BitPlane::noneSet(row, words))
            continue;
        BitPlane::spreadToBytes(row, words, bytes.data());
        QRgb* line = lines[y];
        for (int x = 0; x < width; ++x)
            line[x] = bytes[x] ? fill : line[x];
    }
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
    PassablePlanePixels passable(plane, !sameRgb(picture.set, boundary),
                                 !sameRgb(picture.clear, boundary));
    RowFill(passable, image.width(), image.height(), reached).run(seed);
    writePlanePicture(image, picture, reached,
                      image.format() == QImage::Format_RGB32 ? fill | 0xFF000000 : fill);
}

} // namespace korvel
