#pragma once

#include "model/SourceImage.h"

#include <cstdint>
#include <string_view>

namespace korvel {

// A picture's digit text read back: the block of digit lines it holds.
struct DigitBlock {
    enum Outcome {
        // No block of digit lines.
        None,
        Found,
        // Wider or taller than a picture can be; width and height say how much
        // (a line is read no further than one digit past the limit).
        TooLarge,
    };
    Outcome outcome = None;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // When Found: width columns of height cells, each digit as the cell it came
    // from (0 4 6 8 9 as ia0 .. ia9, 1 2 3 5 7 as iaNone); a short line's cells
    // to its right empty.
    TImageData cells;
};

// The widest and tallest block that is taken, as a picture's sides.
inline constexpr std::int32_t MaxBlockSide = 100;

// Reads UTF-8 text as a copied digit text, or one posted and copied back:
// lines split at CR LF, LF or CR, a leading byte-order mark dropped, each line
// trimmed of spaces, tabs, no-break and ideographic spaces. A digit line holds
// ASCII or full-width digits only. The block is the first run of digit lines;
// a run of one line counts only where an empty line and the instruction line
// follow it, so that a number alone is no picture.
DigitBlock ReadDigitBlock(std::string_view text);

} // namespace korvel
