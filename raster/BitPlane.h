#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace korvel {

// One bit per pixel of a width x height picture, 64 pixels to a word, pixel x
// of a row in bit x % 64 of word x / 64; the bits past the width stay 0. A row
// of digit text or a row's filled runs are then a few word operations however
// the pixels fall.
class BitPlane {
public:
    using Word = std::uint64_t;
    static constexpr int WordBits = 64;

    // Every bit 0.
    void reset(int width, int height)
    {
        m_width = width;
        m_height = height;
        m_words = wordsFor(width);
        m_bits.assign(static_cast<std::size_t>(m_words) * static_cast<std::size_t>(height), 0);
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int words() const { return m_words; }
    Word* operator[](int y) { return m_bits.data() + static_cast<std::size_t>(y) * m_words; }
    const Word* operator[](int y) const
    {
        return m_bits.data() + static_cast<std::size_t>(y) * m_words;
    }

    // The words a row of width pixels takes.
    static int wordsFor(int width) { return (width + WordBits - 1) / WordBits; }

    // The bits of columns left .. right - 1 that fall in word i.
    static Word span(int i, int left, int right)
    {
        const int from = std::max(left - i * WordBits, 0);
        const int to = std::min(right - i * WordBits, WordBits);
        if (from >= to)
            return 0;
        const Word upTo = to == WordBits ? ~Word{0} : (Word{1} << to) - 1;
        return upTo & ~((Word{1} << from) - 1);
    }

    static bool noneSet(const Word* row, int words)
    {
        return std::all_of(row, row + words, [](Word w) { return w == 0; });
    }

    // A row's words, one byte of 0 or 0xFF per pixel, for pixel loops the
    // compiler vectorizes; bytes holds words * WordBits.
    static void spreadToBytes(const Word* row, int words, std::uint8_t* bytes);

private:
    int m_width = 0;
    int m_height = 0;
    int m_words = 0;
    std::vector<Word> m_bits;
};

} // namespace korvel
