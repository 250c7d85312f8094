#include "raster/BitPlane.h"

#include <array>
#include <cstring>

namespace korvel {

namespace {

// Eight bits into eight bytes of 0 or 0xFF, bit i to byte i.
constexpr std::array<BitPlane::Word, 256> ByteMasks = [] {
    std::array<BitPlane::Word, 256> masks{};
    for (std::size_t bits = 0; bits < masks.size(); ++bits)
        for (std::size_t i = 0; i < 8; ++i)
            if (bits & (std::size_t{1} << i))
                masks[bits] |= BitPlane::Word{0xFF} << (8 * i);
    return masks;
}();

} // namespace

void BitPlane::spreadToBytes(const Word* row, int words, std::uint8_t* bytes)
{
    for (int i = 0; i < words; ++i) {
        for (int group = 0; group < 8; ++group) {
            const Word mask = ByteMasks[(row[i] >> (group * 8)) & 0xFF];
            std::memcpy(bytes + i * WordBits + group * 8, &mask, sizeof mask);
        }
    }
}

} // namespace korvel
