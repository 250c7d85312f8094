/*
 * Runs its tests through runGuiTests, with takeFirstStandIn as the callback.
 */
#include "tests/support/GuiTestMain.h"
#include "tests/support/StandIns.h"

int main(int argc, char** argv)
{
    return korvel::test::runGuiTests(argc, argv, korvel::test::takeFirstStandIn);
}
