// The frame's place on a monitor, and positions read against it.
#include <gtest/gtest.h>

#include "platform/input/frame_placement.h"

TEST(FramePlacement, TheLargestScaleThatKeepsTheShapeCentred) {
    struct Case {
        int width;
        int height;
        float scale;
        int left;
        int top;
    };
    const Case cases[] = {
        {1920, 1080, 2.8125f, 240, 0},  // wider than 4:3: bars left and right
        {1280, 1024, 2.5f, 0, 32},      // narrower: bars above and below
        {512, 384, 1.0f, 0, 0},
        {2048, 1536, 4.0f, 0, 0},
    };
    for (const Case& c : cases) {
        FramePlacement placement = frame_placement(c.width, c.height);
        EXPECT_FLOAT_EQ(placement.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(placement.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(placement.top, c.top) << c.width << "x" << c.height;
    }
}

// Truncated towards 0 and not clamped, so the bars read as negative or past
// the last pixel; the centre pixel's middle is where the pointer is put.
TEST(FramePlacement, MonitorPointsInFrameCoordinatesAndBack) {
    FramePlacement wide = frame_placement(1920, 1080);
    struct Case {
        int x;
        int y;
        int frame_x;
        int frame_y;
    };
    const Case cases[] = {
        {961, 541, 256, 192},   {100, 540, -49, 192},  {961, 20, 256, 7},
        {1679, 1079, 511, 383}, {1680, 540, 512, 192}, {0, 0, -85, 0},
    };
    for (const Case& c : cases) {
        FramePoint point = frame_point_on_monitor(wide, c.x, c.y);
        EXPECT_EQ(point.x, c.frame_x) << c.x << "," << c.y;
        EXPECT_EQ(point.y, c.frame_y) << c.x << "," << c.y;
    }
    FramePoint centre = monitor_point_of(wide, {256, 192});
    EXPECT_EQ(centre.x, 961);
    EXPECT_EQ(centre.y, 541);
    centre = monitor_point_of(frame_placement(1280, 1024), {256, 192});
    EXPECT_EQ(centre.x, 641);
    EXPECT_EQ(centre.y, 513);
}
