#include "model/DigitBlock.h"

#include "model/DigitText.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvel {

namespace {

// One code point of UTF-8 at the start of text, and its length; a byte that
// starts no valid sequence reads as the replacement character, one byte long.
std::pair<char32_t, std::size_t> codePoint(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    const auto continued
        = [&](std::size_t length, char32_t bits) -> std::pair<char32_t, std::size_t> {
        if (text.size() < length)
            return {U'\uFFFD', 1};
        char32_t c = bits;
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                return {U'\uFFFD', 1};
            c = (c << 6) | (byte(i) & 0x3F);
        }
        return {c, length};
    };
    if (first < 0x80)
        return {first, 1};
    if ((first & 0xE0) == 0xC0)
        return continued(2, first & 0x1F);
    if ((first & 0xF0) == 0xE0)
        return continued(3, first & 0x0F);
    if ((first & 0xF8) == 0xF0)
        return continued(4, first & 0x07);
    return {U'\uFFFD', 1};
}

bool isSpace(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\u3000';
}

// The digit's value, ASCII or full-width; none for anything else.
std::optional<int> digitValue(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'\uFF10' && c <= U'\uFF19')
        return static_cast<int>(c - U'\uFF10');
    return std::nullopt;
}

std::string_view trimmed(std::string_view line)
{
    while (!line.empty()) {
        const auto [c, length] = codePoint(line);
        if (!isSpace(c))
            break;
        line.remove_prefix(length);
    }
    // From the end: a space is one of a few known encodings.
    for (bool more = true; more && !line.empty();) {
        more = false;
        for (std::string_view space : {" ", "\t", "\xC2\xA0", "\xE3\x80\x80"})
            if (line.ends_with(space)) {
                line.remove_suffix(space.size());
                more = true;
            }
    }
    return line;
}

// A digit line's digits, no more than one past the limit; none for a line
// that is empty or holds anything else.
std::optional<std::vector<int>> digitsOf(std::string_view line)
{
    if (line.empty())
        return std::nullopt;
    std::vector<int> digits;
    while (!line.empty()) {
        const auto [c, length] = codePoint(line);
        const std::optional<int> value = digitValue(c);
        if (!value)
            return std::nullopt;
        if (digits.size() <= static_cast<std::size_t>(MaxBlockSide))
            digits.push_back(*value);
        line.remove_prefix(length);
    }
    return digits;
}

// The lines of a text one at a time, trimmed, so that a long text costs no
// list of its lines.
class Lines {
public:
    explicit Lines(std::string_view text)
        : m_rest(text)
    {
    }
    bool atEnd() const { return m_done; }
    std::string_view next()
    {
        const std::size_t end = m_rest.find_first_of("\r\n");
        const std::string_view line = trimmed(m_rest.substr(0, end));
        if (end == std::string_view::npos) {
            m_done = true;
            m_rest = {};
        } else {
            m_rest.remove_prefix(m_rest.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1);
        }
        return line;
    }

private:
    std::string_view m_rest;
    bool m_done = false;
};

TImageAttr attrOf(int digit)
{
    switch (digit) {
    case 0:
        return ia0;
    case 4:
        return ia4;
    case 6:
        return ia6;
    case 8:
        return ia8;
    case 9:
        return ia9;
    default:
        return iaNone;
    }
}

} // namespace

DigitBlock ReadDigitBlock(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    Lines lines(text);
    std::optional<std::string_view> pending;
    const auto nextLine = [&]() -> std::optional<std::string_view> {
        if (pending) {
            const std::string_view line = *pending;
            pending.reset();
            return line;
        }
        if (lines.atEnd())
            return std::nullopt;
        return lines.next();
    };
    for (std::optional<std::string_view> line = nextLine(); line;) {
        // Every line of the run is measured, so that a block too large says
        // how wide it is; only a block that can still be taken keeps cells.
        std::vector<std::vector<int>> run;
        std::size_t width = 0;
        std::size_t height = 0;
        std::optional<std::vector<int>> digits;
        while (line && (digits = digitsOf(*line))) {
            width = std::max(width, digits->size());
            ++height;
            if (width <= static_cast<std::size_t>(MaxBlockSide)
                && height <= static_cast<std::size_t>(MaxBlockSide))
                run.push_back(std::move(*digits));
            line = nextLine();
        }
        if (height == 0) {
            line = nextLine();
            continue;
        }
        if (height == 1) {
            // The line after the run is in `line`; one more decides.
            const bool emptyAfter = line && line->empty();
            const std::optional<std::string_view> after = emptyAfter ? nextLine() : std::nullopt;
            if (!(after && *after == InstructionLine)) {
                if (after)
                    pending = after;
                if (emptyAfter)
                    line = nextLine();
                continue;
            }
        }
        DigitBlock block;
        block.width = static_cast<std::int32_t>(width);
        block.height = static_cast<std::int32_t>(std::min<std::size_t>(height, INT32_MAX));
        if (block.width > MaxBlockSide || block.height > MaxBlockSide) {
            block.outcome = DigitBlock::TooLarge;
            return block;
        }
        block.outcome = DigitBlock::Found;
        block.cells.assign(width, TImageColumn(height, iaNone));
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < run[y].size(); ++x)
                block.cells[x][y] = attrOf(run[y][x]);
        return block;
    }
    return {};
}

} // namespace korvel
