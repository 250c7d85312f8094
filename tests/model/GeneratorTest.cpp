#include "model/DigitText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korvel;

// Each test runs in a process of its own, so RandomState starts at 0 as after a
// program start.

TEST(Generator, FirstResultsFromStartState)
{
    std::vector<std::uint32_t> results;
    std::vector<std::uint32_t> states;
    for (int i = 0; i < 10; ++i) {
        results.push_back(NextRandom(RandomState, 5));
        states.push_back(RandomState);
    }
    EXPECT_EQ(results, (std::vector<std::uint32_t>{0, 0, 4, 1, 1, 3, 1, 0, 1, 2}));
    EXPECT_EQ(states[0], 1u);
    EXPECT_EQ(states[1], 134775814u);
    EXPECT_EQ(states[2], 3698175007u);
}
