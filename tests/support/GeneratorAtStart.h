#pragma once

#include "model/DigitText.h"

#include <gtest/gtest.h>

namespace korvel::test {

// For cases that draw digits: each starts from the generator's state at program
// start, whichever cases ran before it in the same process.
class GeneratorAtStart : public testing::Test {
protected:
    void SetUp() override { RandomState = 0; }
};

} // namespace korvel::test
