/*
 * Pins the first ten results of NextRandom for a range of 5, with the state after each. A state is
 * the last one times 134775813 plus 1, modulo 2^32, and the result is the upper half of state
 * times 5.
 */
#include "model/DigitText.h"
#include "tests/support/GeneratorAtStart.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korvel;

using Generator = test::GeneratorAtStart;

TEST_F(Generator, FirstResultsFromStartState)
{
    std::vector<std::uint32_t> results;
    std::vector<std::uint32_t> states;
    for (int i = 0; i < 10; ++i) {
        results.push_back(NextRandom(RandomState, 5));
        states.push_back(RandomState);
    }
    EXPECT_EQ(results, (std::vector<std::uint32_t>{0, 0, 4, 1, 1, 3, 1, 0, 1, 2}));
    EXPECT_EQ(states,
              (std::vector<std::uint32_t>{1u, 134775814u, 3698175007u, 870078620u, 1172187917u,
                                          2884733762u, 1368768587u, 694906232u, 1598751577u,
                                          1828254910u}));
}
