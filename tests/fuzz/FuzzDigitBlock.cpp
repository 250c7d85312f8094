/*
 * Fuzzes ReadDigitBlock by comparing it with a plain, slower reading of the same text, and by
 * copying pictures out as text and reading them back. Text for comparison passes through decoded,
 * lines and reference in turn, each working on the whole of it, and agrees sets the two results
 * side by side. The first mismatch ends the process. The reference shares the result type and the
 * instruction line with the product but none of its reading code, so a mistake there is not
 * repeated here.
 */
#include "model/DigitBlock.h"
#include "model/DigitText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace korvel;

namespace {

// Aborts rather than asserts, so the checks hold with NDEBUG too and libFuzzer keeps the input as
// a crash.
void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// The reference: the whole text decoded first, split into a list of lines,
// each line classified on its own.
std::u32string decoded(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        // Unsigned, since a plain char may be signed and a byte from 0x80 up would then shift as a
        // negative number.
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char c = b(i);
        std::size_t length = c < 0x80 ? 1
            : (c >> 5) == 6           ? 2
            : (c >> 4) == 14          ? 3
            : (c >> 3) == 30          ? 4
                                      : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (b(i + k) >> 6) == 2;
        // Only one byte is given up, so the bytes after a bad lead are tried again as leads: E3 81
        // 41 gives U+FFFD twice, then "A".
        if (!valid) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload, 0x0F for a length of 3: EF BC 94 gives 0xF, then
        // 0x3FC, then 0xFF14, the full-width 4.
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (b(i + k) & 0x3F);
        out += cp;
        i += length;
    }
    return out;
}

std::vector<std::u32string> lines(std::u32string text)
{
    if (!text.empty() && text[0] == U'\uFEFF')
        text.erase(0, 1);
    // Starts with one line, so empty text is one empty line and a final line break leaves an empty
    // line after it.
    std::vector<std::u32string> out(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r' || text[i] == U'\n') {
            if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
                ++i;
            out.emplace_back();
        } else {
            out.back() += text[i];
        }
    }
    const auto space
        = [](char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x3000; };
    for (std::u32string& line : out) {
        while (!line.empty() && space(line.back()))
            line.pop_back();
        std::size_t start = 0;
        while (start < line.size() && space(line[start]))
            ++start;
        line.erase(0, start);
    }
    return out;
}

int digit(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= 0xFF10 && c <= 0xFF19)
        return static_cast<int>(c - 0xFF10);
    return -1;
}

bool isDigitLine(const std::u32string& line)
{
    return !line.empty()
        && std::all_of(line.begin(), line.end(), [](char32_t c) { return digit(c) >= 0; });
}

DigitBlock reference(const std::string& text)
{
    const std::vector<std::u32string> all = lines(decoded(text));
    const std::u32string instruction = decoded(std::string(InstructionLine));
    for (std::size_t start = 0; start < all.size();) {
        if (!isDigitLine(all[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < all.size() && isDigitLine(all[end]))
            ++end;
        // A single digit line counts only with an empty line and then the instruction after it.
        // The bound on end + 1 covers both lookups.
        const bool counts = end - start > 1
            || (end + 1 < all.size() && all[end].empty() && all[end + 1] == instruction);
        if (!counts) {
            start = end;
            continue;
        }
        DigitBlock block;
        block.height = static_cast<std::int32_t>(end - start);
        // Each length is cut to 101, enough to show that it is over 100, so a line of 5000 digits
        // gives a width of 101. Every line is measured before the size is judged, even in a block
        // that is too tall.
        for (std::size_t y = start; y < end; ++y)
            block.width = std::max(
                block.width, static_cast<std::int32_t>(std::min<std::size_t>(all[y].size(), 101)));
        if (block.width > 100 || block.height > 100) {
            block.outcome = DigitBlock::TooLarge;
            return block;
        }
        block.outcome = DigitBlock::Found;
        // Indexed by column, then row. Cells past the end of a shorter line stay iaNone, as do the
        // digits without a value of their own below.
        block.cells.assign(block.width, TImageColumn(block.height, iaNone));
        for (std::size_t y = start; y < end; ++y)
            for (std::size_t x = 0; x < all[y].size(); ++x) {
                const int d = digit(all[y][x]);
                block.cells[x][y - start] = d == 0 ? ia0
                    : d == 4                       ? ia4
                    : d == 6                       ? ia6
                    : d == 8                       ? ia8
                    : d == 9                       ? ia9
                                                   : iaNone;
            }
        return block;
    }
    return {};
}

void agrees(const std::string& text)
{
    const DigitBlock block = ReadDigitBlock(text);
    const DigitBlock expected = reference(text);
    // Sizes are compared for blocks that are too large as well, so the product must cut widths as
    // the reference does. Without a block they are left out.
    require(block.outcome == expected.outcome, "outcome");
    require(block.outcome == DigitBlock::None
                || (block.width == expected.width && block.height == expected.height),
            "size");
    require(block.cells == expected.cells, "cells");
}

// Lines of chosen lengths up to past the limit, each of one digit, ASCII or
// full-width, and an empty line here and there. Random text seldom stacks
// more than 100 digit lines, and a block taller than that must still measure
// every one of its lines.
std::string stackedLines(FuzzedDataProvider& input)
{
    std::string text = input.ConsumeBool() ? "title\n\n" : "";
    const int height = input.ConsumeIntegralInRange<int>(1, 160);
    for (int y = 0; y < height; ++y) {
        const int length = input.ConsumeIntegralInRange<int>(0, 120);
        const int value = input.ConsumeIntegralInRange<int>(0, 9);
        // The full-width digits are EF BC 90 to EF BC 99 in UTF-8, so a value of 4 ends in 0x94.
        const std::string digit = input.ConsumeBool()
            ? std::string{'\xEF', '\xBC', static_cast<char>(0x90 + value)}
            : std::string(1, static_cast<char>('0' + value));
        for (int x = 0; x < length; ++x)
            text += digit;
        text += '\n';
    }
    // The leftover bytes begin a new line, and may lengthen the block or end it.
    return text + input.ConsumeRemainingBytesAsString();
}

} // namespace

// Either any text, read by the product and by the reference, or a picture of
// up to 100 x 100 cells without R, copied and read back, or stacked digit lines
// read by both. The low bit of the last byte picks a picture, as it always has,
// so that the seeds keep their meaning; the top bit of an even one, the lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto mode = input.ConsumeIntegral<std::uint8_t>();
    if (mode & 1) {
        const std::int32_t width = input.ConsumeIntegralInRange<std::int32_t>(1, 100);
        const std::int32_t height = input.ConsumeIntegralInRange<std::int32_t>(1, 100);
        TImageData picture(static_cast<std::size_t>(width),
                           TImageColumn(static_cast<std::size_t>(height)));
        for (TImageColumn& column : picture)
            for (TImageAttr& cell : column)
                cell = static_cast<TImageAttr>(input.ConsumeIntegralInRange<int>(iaNone, ia9));
        std::string digits;
        MakeText(picture, width, height, digits);
        const DigitBlock block = ReadDigitBlock(ClipboardText(digits));
        // Holds for a picture of iaNone alone and for one a single row high, too.
        require(block.outcome == DigitBlock::Found, "a copy reads back");
        require(block.width == width && block.height == height, "the copy's size");
        require(block.cells == picture, "the copy's cells");
        return 0;
    }
    agrees((mode & 0x80) ? stackedLines(input) : input.ConsumeRemainingBytesAsString());
    return 0;
}
