/*
 * Runs ReadInteger over a table of texts and compares each result with the expected 32-bit value,
 * or with nullopt where the text must be refused.
 */
#include "base/IntegerReader.h"

#include <gtest/gtest.h>

using namespace korvel;

TEST(IntegerReader, RuntimeIntegerSyntax)
{
    struct Row {
        const char* name;
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Decimal text must fit the signed range, so 2147483648 is refused, while hex gives a 32-bit
    // pattern: $FFFFFFFF is -1 and $80000000 is INT32_MIN. Spaces may lead, but not follow the
    // sign or the digits, and a tab is refused even in front.
    const Row rows[] = {
        {"plain", "50", 50},
        {"leading-zero", "08", 8},
        {"plus", "+5", 5},
        {"minus", "-7", -7},
        {"leading-spaces", "   12", 12},
        {"space-after-sign", "- 1", std::nullopt},
        {"trailing-space", "12 ", std::nullopt},
        {"leading-tab", "\t12", std::nullopt},
        {"empty", "", std::nullopt},
        {"lone-minus", "-", std::nullopt},
        {"lone-plus", "+", std::nullopt},
        {"decimal-separator", "5.", std::nullopt},
        {"letters", "abc", std::nullopt},
        {"int-max", "2147483647", INT32_MAX},
        {"int-min", "-2147483648", INT32_MIN},
        {"above-int-max", "2147483648", std::nullopt},
        {"below-int-min", "-2147483649", std::nullopt},
        {"many-leading-zeros", "000000000000000000012", 12},
        {"dollar-hex", "$1F", 31},
        {"x-hex", "x10", 16},
        {"upper-x-hex", "X10", 16},
        {"zero-x-hex", "0x10", 16},
        {"zero-upper-x-hex", "0XfF", 255},
        {"hex-pattern", "$FFFFFFFF", -1},
        {"hex-int-min", "$80000000", INT32_MIN},
        {"hex-too-wide", "$100000000", std::nullopt},
        {"negative-hex", "-$10", -16},
        {"lone-dollar", "$", std::nullopt},
        {"lone-zero-x", "0x", std::nullopt},
        {"hex-with-junk", "$1G", std::nullopt},
        {"zero", "0", 0},
        {"minus-zero", "-0", 0},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, so the message has to name the row.
    for (const Row& row : rows)
        EXPECT_EQ(ReadInteger(row.text), row.value) << row.name << " \"" << row.text << '"';
}
