/*
 * Fuzzes ReadInteger against an independent reading of the same syntax. Each input is passed as
 * text to both, and where they differ the text and both results are printed before the process
 * aborts, so that the fuzzer keeps the input. The reference first settles with its state machine
 * whether the text is well formed, and only then converts the digits and applies the range rules,
 * which differ between decimal and hex.
 */
#include "base/IntegerReader.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

enum class Base { Decimal, Hex };

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A second reading of the syntax, kept apart from the product's on purpose: a
// state machine splits the text into sign, base and digits, std::from_chars
// takes the magnitude and the range is checked in 64-bit arithmetic.
std::optional<std::int32_t> referenceRead(std::string_view text)
{
    // Each state names what has been read so far. Only Digits and AfterZero may end a text, as the
    // others have no digit yet.
    enum class State { Spaces, AfterSign, AfterZero, AfterPrefix, Digits };
    State state = State::Spaces;
    bool negative = false;
    Base base = Base::Decimal;
    std::size_t digitsBegin = 0;

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (state) {
        case State::Spaces:
            if (c == ' ')
                continue;
            if (c == '+' || c == '-') {
                negative = c == '-';
                state = State::AfterSign;
                continue;
            }
            // The first character that is neither a space nor a sign is judged as if a sign had
            // just been read, the sign being optional.
            [[fallthrough]];
        case State::AfterSign:
            if (c == '$' || c == 'x' || c == 'X') {
                base = Base::Hex;
                state = State::AfterPrefix;
            } else if (c == '0') {
                // The zero may be the whole number, a leading zero or the start of 0x, so it is
                // noted as the first digit for now. In "0x1F" the start later moves from 0 to 2.
                digitsBegin = i;
                state = State::AfterZero;
            } else if (isDecimalDigit(c)) {
                digitsBegin = i;
                state = State::Digits;
            } else {
                return std::nullopt;
            }
            continue;
        case State::AfterZero:
            if (c == 'x' || c == 'X') {
                base = Base::Hex;
                state = State::AfterPrefix;
            } else if (isDecimalDigit(c)) {
                state = State::Digits;
            } else {
                return std::nullopt;
            }
            continue;
        case State::AfterPrefix:
            if (!isHexDigit(c))
                return std::nullopt;
            digitsBegin = i;
            state = State::Digits;
            continue;
        case State::Digits:
            if (!(base == Base::Hex ? isHexDigit(c) : isDecimalDigit(c)))
                return std::nullopt;
            continue;
        }
    }
    // Refuses texts that stop too early, such as an empty one, "-", "$" or "0x".
    if (state != State::Digits && state != State::AfterZero)
        return std::nullopt;

    const std::string_view digits = text.substr(digitsBegin);
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                              magnitude, base == Base::Hex ? 16 : 10);
    // Too large even for 64 bits, so out of range in either base. Leading zeros don't lead here,
    // however many there are.
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    // The state machine let only digits of the base through, so anything else means the reference
    // itself is broken.
    if (error != std::errc() || end != digits.data() + digits.size())
        std::abort();

    constexpr std::int64_t TwoTo31 = std::int64_t{1} << 31;
    constexpr std::int64_t TwoTo32 = std::int64_t{1} << 32;
    if (base == Base::Decimal) {
        // A magnitude of exactly 2^31 passes here because -2147483648 is valid; the check after
        // the sign is applied refuses the positive 2147483648.
        if (magnitude > static_cast<std::uint64_t>(TwoTo31))
            return std::nullopt;
        const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude)
                                            : static_cast<std::int64_t>(magnitude);
        if (value >= TwoTo31)
            return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    if (magnitude >= static_cast<std::uint64_t>(TwoTo32))
        return std::nullopt;
    std::int64_t value = static_cast<std::int64_t>(magnitude);
    // Negates within 32 bits: -$10 becomes 4294967280, which the return turns into -16, and
    // -$FFFFFFFF becomes 1. The remainder brings -$0 back from 2^32 to 0.
    if (negative)
        value = (TwoTo32 - value) % TwoTo32;
    // Patterns with the top bit set stand for negative values: $80000000 minus 2^32 is
    // -2147483648.
    return static_cast<std::int32_t>(value >= TwoTo31 ? value - TwoTo32 : value);
}

void printResult(const char* who, std::optional<std::int32_t> value)
{
    if (value)
        std::fprintf(stderr, "%s: %d\n", who, static_cast<int>(*value));
    else
        std::fprintf(stderr, "%s: no integer\n", who);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The view carries its length, as the input has no terminating NUL and may contain zero bytes.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> got = korvel::ReadInteger(text);
    const std::optional<std::int32_t> want = referenceRead(text);
    if (got != want) {
        std::fprintf(stderr, "ReadInteger disagrees on \"");
        // Bytes outside printable ASCII are shown as hex. The cast to unsigned char keeps a byte
        // such as 0xFF from being sign-extended to FFFFFFFF.
        for (char c : text)
            std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X",
                         static_cast<unsigned char>(c));
        std::fprintf(stderr, "\"\n");
        printResult("ReadInteger", got);
        printResult("reference", want);
        std::abort();
    }
    return 0;
}
