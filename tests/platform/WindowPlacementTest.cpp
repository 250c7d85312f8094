/*
 * Compares fittedTopLeft with a table that gives, for each frame, the corner where it has to end
 * up.
 */
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

TEST(FittedTopLeft, MovesTheFrameOnlyAsFarAsTheAvailableAreaNeeds)
{
    // An area away from the desktop's origin, so that its edges are not mistaken for 0.
    const QRect available(100, 50, 640, 480);
    struct Row {
        const char* name;
        QRect frame;
        QPoint topLeft;
    };
    // The area runs from 100 to 740 across and 50 to 530 down, so a 536 x 261 frame fits with its
    // left at most at 740 - 536 = 204 and its top at most at 530 - 261 = 269. On an axis where the
    // frame is too large, the area's left or top edge wins.
    const Row rows[] = {
        {"inside", {192, 114, 536, 261}, {192, 114}},
        {"on_the_right_and_bottom_edges", {204, 269, 536, 261}, {204, 269}},
        {"out_at_the_right", {300, 114, 536, 261}, {204, 114}},
        {"out_at_the_bottom", {192, 300, 536, 261}, {192, 269}},
        {"out_at_the_left_and_top", {20, 10, 536, 261}, {100, 50}},
        {"as_large_as_the_area", {150, 60, 640, 480}, {100, 50}},
        {"wider_than_the_area", {192, 114, 700, 261}, {100, 114}},
        {"wider_and_out_at_the_bottom", {192, 400, 700, 261}, {100, 269}},
        {"taller_than_the_area", {192, 114, 536, 500}, {192, 50}},
        {"larger_than_the_area", {192, 114, 800, 600}, {100, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QPoint topLeft = fittedTopLeft(row.frame, available);
        EXPECT_EQ(topLeft.x(), row.topLeft.x());
        EXPECT_EQ(topLeft.y(), row.topLeft.y());
    }
}

} // namespace
