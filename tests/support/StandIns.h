#pragma once

#include "raster/Fonts.h"

namespace korvel::test {

// The toolkit layer's tests take the first installed stand-in as it is: which
// face the preview can work with is the window's to judge.
inline void takeFirstStandIn()
{
    setUpFontSubstitutes([](const QString&, int) { return true; });
}

// For a test that sets the stand-ins up its own way: back as the test binary
// set them up, however the test ends.
struct FirstStandInAfterwards {
    FirstStandInAfterwards() = default;
    FirstStandInAfterwards(const FirstStandInAfterwards&) = delete;
    FirstStandInAfterwards& operator=(const FirstStandInAfterwards&) = delete;
    ~FirstStandInAfterwards() { takeFirstStandIn(); }
};

} // namespace korvel::test
