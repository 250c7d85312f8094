#include "model/DigitText.h"

namespace korvel {

std::uint32_t RandomState = 0;

std::uint32_t NextRandom(std::uint32_t range)
{
    RandomState = RandomState * 134775813u + 1u;
    return static_cast<std::uint32_t>((std::uint64_t{RandomState} * range) >> 32);
}

char AttrToChar(TImageAttr attr)
{
    // Drawn for every cell and discarded: the number of draws must not depend on
    // which digits a painted cell holds.
    NextRandom(5);
    switch (attr) {
    case ia0:
        return '0';
    case ia4:
        return '4';
    case ia6:
        return '6';
    case ia8:
        return '8';
    case ia9:
        return '9';
    case iaRandom:
        return HoleDigits[NextRandom(5)];
    case iaNone:
        break;
    }
    return SolidDigits[NextRandom(5)];
}

void MakeText(const TImageData& data, std::int32_t width, std::int32_t height, std::string& s)
{
    s.reserve(s.size() + static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) + 2));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x)
            s += AttrToChar(GetAttr(data, width, height, x, y));
        s += "\r\n";
    }
}

std::string ClipboardText(std::string_view digitText)
{
    std::string text;
    text.reserve(digitText.size() + 2 + InstructionLine.size());
    text += digitText;
    text += "\r\n";
    text += InstructionLine;
    return text;
}

} // namespace korvel
