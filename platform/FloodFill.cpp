#include "platform/FloodFill.h"

#include "platform/ImageRows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace korvel {

namespace {

// The fill works on one bit per pixel, 64 pixels to a word, pixel x of a row in
// bit x % 64 of word x / 64: growing a row's filled runs is then a few word
// operations however the runs fall, where a pixel-by-pixel scan would pay a
// mispredicted branch at the end of each of the many short runs of digit text.
using Word = std::uint64_t;
constexpr int WordBits = 64;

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

// Spreads gen towards bit 0 through the set bits of pro.
Word spreadDown(Word gen, Word pro)
{
    for (int shift = 1; shift < WordBits; shift *= 2) {
        gen |= pro & (gen >> shift);
        pro &= pro >> shift;
    }
    return gen;
}

// The reached pixels of every row, grown a row at a time from the rows above
// and below, and painted when nothing grows any more.
class RowFill {
public:
    RowFill(QImage& image, QRgb boundary)
        : m_rows(image)
        , m_width(image.width())
        , m_height(image.height())
        , m_words((m_width + WordBits - 1) / WordBits)
        , m_boundary(boundary)
        , m_open(rowCount(m_height))
        , m_openReady(static_cast<std::size_t>(m_height))
        , m_reached(rowCount(m_height + 2))
        , m_seeds(static_cast<std::size_t>(m_words))
        , m_bytes(static_cast<std::size_t>(m_words) * WordBits)
        , m_queued(static_cast<std::size_t>(m_height))
    {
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

    // Bits are spread to bytes first, for a pixel loop the compiler vectorizes;
    // members are read into locals as the pixel stores could alias them.
    void paint(QRgb fill)
    {
        const int width = m_width;
        const int words = m_words;
        std::uint8_t* bytes = m_bytes.data();
        for (int y = 0; y < m_height; ++y) {
            const Word* reached = reachedRow(y);
            if (std::all_of(reached, reached + words, [](Word w) { return w == 0; }))
                continue;
            for (int i = 0; i < words; ++i) {
                for (int group = 0; group < 8; ++group) {
                    const Word mask = ByteMasks[(reached[i] >> (group * 8)) & 0xFF];
                    std::memcpy(bytes + i * WordBits + group * 8, &mask, sizeof mask);
                }
            }
            QRgb* line = m_rows[y];
            for (int x = 0; x < width; ++x)
                line[x] = bytes[x] ? fill : line[x];
        }
    }

private:
    std::size_t rowCount(int rows) const { return static_cast<std::size_t>(rows) * static_cast<std::size_t>(m_words); }

    // Rows -1 and m_height exist and stay empty, so every row has two neighbours.
    Word* reachedRow(int y) { return m_reached.data() + rowCount(y + 1); }

    // Pixels not of the boundary colour; made the first time the row is needed.
    const Word* openRow(int y)
    {
        Word* open = m_open.data() + rowCount(y);
        if (m_openReady[static_cast<std::size_t>(y)])
            return open;
        m_openReady[static_cast<std::size_t>(y)] = 1;
        const int width = m_width;
        const QRgb boundary = m_boundary;
        const QRgb* line = m_rows[y];
        std::uint8_t* bytes = m_bytes.data();
        for (int x = 0; x < width; ++x)
            bytes[x] = !sameRgb(line[x], boundary);
        std::fill(bytes + width, bytes + m_words * WordBits, 0);
        for (int i = 0; i < m_words; ++i) {
            Word w = 0;
            for (int group = 0; group < 8; ++group)
                w |= packBytes(bytes + i * WordBits + group * 8) << (group * 8);
            open[i] = w;
        }
        return open;
    }

    void queue(int y)
    {
        if (y < 0 || y >= m_height || m_queued[static_cast<std::size_t>(y)])
            return;
        m_queued[static_cast<std::size_t>(y)] = 1;
        m_pending.push_back(y);
    }

    // Open pixels of row y below or above a filled one that are not filled yet.
    bool takeSeeds(int y)
    {
        const Word* open = openRow(y);
        const Word* above = reachedRow(y - 1);
        const Word* below = reachedRow(y + 1);
        const Word* reached = reachedRow(y);
        Word any = 0;
        for (int i = 0; i < m_words; ++i) {
            m_seeds[i] = (above[i] | below[i]) & open[i] & ~reached[i];
            any |= m_seeds[i];
        }
        return any != 0;
    }

    // Fills the whole open runs of row y that hold a seed: an addition carries
    // each seed up to the end of its run (and on into the next word), and
    // spreadDown takes it back to the start. Says whether anything was new.
    bool spread(int y)
    {
        const Word* open = openRow(y);
        Word carry = 0;
        for (int i = 0; i < m_words; ++i) {
            const Word seeds = m_seeds[i] & open[i];
            const Word sum = open[i] + seeds;
            const Word total = sum + carry;
            carry = static_cast<Word>(sum < open[i]) | static_cast<Word>(total < sum);
            m_seeds[i] = ((total ^ open[i]) | seeds) & open[i];
        }
        Word* reached = reachedRow(y);
        Word fromRight = 0;
        Word added = 0;
        for (int i = m_words - 1; i >= 0; --i) {
            Word run = m_seeds[i] | ((fromRight << (WordBits - 1)) & open[i]);
            // Mostly the seeds already reach back to the starts of their runs.
            if ((run >> 1) & open[i] & ~run)
                run = spreadDown(run, open[i]);
            fromRight = run & 1;
            added |= run & ~reached[i];
            reached[i] |= run;
        }
        return added != 0;
    }

    ImageRows m_rows;
    int m_width;
    int m_height;
    int m_words;
    QRgb m_boundary;
    std::vector<Word> m_open;
    std::vector<std::uint8_t> m_openReady;
    std::vector<Word> m_reached;
    std::vector<Word> m_seeds;
    std::vector<std::uint8_t> m_bytes;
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
    RowFill rows(image, boundary);
    rows.run(seed);
    rows.paint(image.format() == QImage::Format_RGB32 ? fill | 0xFF000000 : fill);
}

} // namespace korvel
