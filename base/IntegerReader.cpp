/*
 * Parses text into a 32-bit integer. ReadInteger strips leading spaces, one sign and a hex prefix,
 * then readMagnitude converts what remains as an unsigned value. The sign is applied last, and a
 * leftover character that is no digit of the base fails the whole read.
 */
#include "base/IntegerReader.h"

namespace korvel {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The magnitude of a run of digits in the given base, if it is not empty and
// stays within limit.
std::optional<std::uint64_t> readMagnitude(std::string_view digits, int base, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0 || d >= base)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        // Checked after each digit, so value fits 32 bits before the next multiplication and
        // cannot wrap.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int32_t> ReadInteger(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    // A bare prefix such as "0x" leaves no digits, which readMagnitude rejects.
    if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X'))
        text.remove_prefix(1);
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    else {
        // The negative range reaches one further: "-2147483648" reads, "2147483648" does not.
        const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
        const auto magnitude = readMagnitude(text, 10, limit);
        if (!magnitude)
            return std::nullopt;
        return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*magnitude)
                                                  : static_cast<std::int64_t>(*magnitude));
    }

    const auto pattern = readMagnitude(text, 16, 0xFFFFFFFFu);
    if (!pattern)
        return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(*pattern);
    // Negating as unsigned wraps instead of overflowing: "-$FFFFFFFF" gives 1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

} // namespace korvel
