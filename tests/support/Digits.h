#pragma once

#include "model/ImageAttr.h"

#include <array>
#include <string_view>
#include <vector>

// What the tests hold the digits to, written out here rather than taken from the
// program's own tables, so that a wrong entry there shows up as a failure.
namespace korvel::test {

// How many enclosed holes each digit's glyph keeps once the preview's black fill
// has run, '0' to '9': only these stay white.
inline constexpr std::array<int, 10> DigitHoles = {1, 0, 0, 0, 1, 0, 1, 0, 2, 1};

// 0 for anything but a digit.
constexpr int holesOf(char c)
{
    return c >= '0' && c <= '9' ? DigitHoles[static_cast<std::size_t>(c - '0')] : 0;
}

constexpr bool isSolidDigit(char c)
{
    return c >= '0' && c <= '9' && holesOf(c) == 0;
}

// Golden: the first two lines of the first and of the second digit text of the
// empty 50 x 8 start picture, drawn from the generator's start state.
inline constexpr std::array<std::string_view, 2> FirstStartLines
    = {"12513372227222212771111552352257351751572572711315",
       "11523371112272522553713157525522717552332371372353"};
inline constexpr std::array<std::string_view, 2> SecondStartLines
    = {"55211712271527151232713535517253377137321325157357",
       "22773525517317172251221175232153523332532315277133"};

// Cells from the top left, one row of attributes per grid row.
using AttrRows = std::vector<std::vector<TImageAttr>>;

// width x height cells, every one of attr.
inline AttrRows filledRows(int width, int height, TImageAttr attr)
{
    return AttrRows(static_cast<std::size_t>(height),
                    std::vector<TImageAttr>(static_cast<std::size_t>(width), attr));
}

// Every hole digit in both rows, so the text is the same whatever the generator holds.
inline const AttrRows HoleDigitRows = {{ia0, ia4, ia6, ia8, ia9}, {ia9, ia8, ia6, ia4, ia0}};
inline constexpr std::string_view HoleDigitRowsText = "04689\r\n98640\r\n";

} // namespace korvel::test
