/*
 * Checks that two constants, one in CP932 (Shift_JIS) and one in UTF-8, hold the same text by
 * converting each with iconv and comparing the result with the other, then checks the byte layout
 * of the CP932 one.
 */
#include "model/DigitText.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

using namespace korvel;

namespace {

std::string convert(std::string_view from, const char* fromCode, const char* toCode)
{
    iconv_t cd = iconv_open(toCode, fromCode);
    // Failure is the value -1 cast to a pointer, not null.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "iconv cannot convert";
    std::string in(from);
    // Both encodings use at least one byte and at most four a character, so the output fits.
    std::string out(in.size() * 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1))
        return "invalid input";
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

TEST(InstructionLine, ShiftJisAndUtf8SpellTheSameCharacters)
{
    EXPECT_EQ(convert(InstructionLineSjis, "CP932", "UTF-8"), InstructionLine);
    EXPECT_EQ(convert(InstructionLine, "UTF-8", "CP932"), InstructionLineSjis);
}

TEST(InstructionLine, DoubleByteCharactersWithFullWidthSeparators)
{
    EXPECT_EQ(InstructionLineSjis.size() % 2, 0u);
    std::size_t separators = 0;
    // Stepping by two keeps a trail byte from being read as a lead byte.
    for (std::size_t i = 0; i < InstructionLineSjis.size(); i += 2) {
        EXPECT_GE(static_cast<unsigned char>(InstructionLineSjis[i]), 0x81u) << "byte " << i;
        if (InstructionLineSjis.substr(i, 2) == "\x81\x84")
            ++separators;
    }
    EXPECT_EQ(separators, 3u);
    EXPECT_EQ(InstructionLine.find('>'), std::string_view::npos);
}
