#include "model/DigitText.h"

namespace korvel {

std::uint32_t RandomState = 0;

void MakeText(const TImageData& data, std::int32_t width, std::int32_t height, std::string& s)
{
    // Sized once and written in place: the text can hold 10,200 characters and
    // is made on every preview repaint.
    const std::size_t start = s.size();
    s.resize(start + static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) + 2));
    char* out = s.data() + start;

    // The draws run on a local copy of the state, which stays in a register
    // instead of going through memory after every character; it is written
    // back on every path.
    struct StateCopy {
        std::uint32_t value = RandomState;
        ~StateCopy() { RandomState = value; }
    } state;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x)
            *out++ = AttrToChar(state.value, GetAttr(data, width, height, x, y));
        *out++ = '\r';
        *out++ = '\n';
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
