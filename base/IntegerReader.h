#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel {

// Reads a whole text as a 32-bit integer in the classic runtime syntax: leading
// spaces, an optional sign, then decimal digits that fit a signed 32-bit value,
// or "$", "x", "X", "0x", "0X" and hex digits that fit 32 bits, taken as a bit
// pattern ("$FFFFFFFF" is -1). Anything else, trailing characters included, is
// no integer.
std::optional<std::int32_t> ReadInteger(std::string_view text);

} // namespace korvel
