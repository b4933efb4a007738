/*
 * Checks the arithmetic that places the frame on Wayland outputs. The tests share no state: they
 * pass literal output places to the placement functions and compare plain numbers, so no
 * compositor is needed. Only the pointer test chains two steps, feeding the buffer from
 * output_buffer_for into frame_point_of.
 */
#include "platform/wayland/placement.h"

#include <gtest/gtest.h>

TEST(Placement, TheFrameGoesOnTheLeftmostThenTopmostUsableOutput) {
    // Indexes 1 and 2 tie at x 0, so the smaller y decides for index 2; the first entry loses on
    // x, although its y is also 0.
    const OutputPlace places[] = {{1920, 0, 1280, 1024, 1, 0}, {0, 1080, 1920, 1080, 1, 0}, {0, 0, 1920, 1080, 1, 0}};
    const bool all[] = {true, true, true};
    EXPECT_EQ(frame_output_index(places, all, 3), 2);
    const bool without_origin[] = {true, true, false};
    EXPECT_EQ(frame_output_index(places, without_origin, 3), 1);
    const bool none[] = {false, false, false};
    EXPECT_EQ(frame_output_index(places, none, 3), -1);
}

TEST(Placement, BuffersHaveTheOutputsRealPixels) {
    struct Case {
        OutputPlace place;
        bool viewporter;
        OutputBuffer expected;
    } cases[] = {
        {{0, 0, 0, 0, 1, 0}, true, {1920, 1080, 1, false}},
        {{0, 0, 0, 0, 2, 0}, true, {3840, 2160, 2, false}},
        // 1.5 through a viewport, rounded half away from zero.
        {{0, 0, 0, 0, 2, 180}, true, {2880, 1620, 1, true}},
        {{0, 0, 0, 0, 1, 150}, true, {2400, 1350, 1, true}},
        // No viewport to show a fractional scale: the whole one.
        {{0, 0, 0, 0, 2, 180}, false, {3840, 2160, 2, false}},
    };
    for (const Case& c : cases) {
        // The last field of the place counts 120ths: 180 is 1.5, giving 2880 x 1620, and 150 is
        // 1.25, giving 2400 x 1350. Zero leaves the whole scale in charge.
        OutputBuffer buffer = output_buffer_for(1920, 1080, c.place, c.viewporter);
        EXPECT_EQ(buffer.width, c.expected.width);
        EXPECT_EQ(buffer.height, c.expected.height);
        EXPECT_EQ(buffer.buffer_scale, c.expected.buffer_scale);
        EXPECT_EQ(buffer.through_viewport, c.expected.through_viewport);
    }
}

TEST(Placement, BlackBuffersAreTheSurfaceDividedByAWholeFactor) {
    struct Case {
        int width;
        int height;
        int divisor;
    } cases[] = {{1920, 1080, 8}, {1280, 1024, 8}, {1366, 768, 2}, {1000, 750, 2}, {1284, 1028, 4}, {1023, 767, 1}};
    // The divisor must leave no remainder on either side: 1284 x 1028 stops at 4 because 1284 / 8
    // is 160.5, and the odd 1023 x 767 allows only 1.
    for (const Case& c : cases) {
        EXPECT_EQ(black_buffer_divisor(c.width, c.height), c.divisor) << c.width << " x " << c.height;
    }
}

TEST(Placement, PointerPositionsBecomeFrameCoordinatesThroughTheLayout) {
    // The frame on a 1920 x 1080 output at scale 2 (buffer 3840 x 2160, the
    // 4:3 area 2880 x 2160 from x 480); a second output to its right.
    const OutputPlace frame = {0, 0, 1920, 1080, 2, 0};
    const OutputPlace right = {1920, 0, 1280, 1024, 1, 0};
    OutputBuffer buffer = output_buffer_for(1920, 1080, frame, true);
    // In x, 960.25 * 2 - 480 = 1440.5, and 1440.5 * 512 / 2880 is about 256.09, which gives 256.
    FramePoint centre = frame_point_of(960.25, 540.25, frame, frame, buffer, 480, 0, 2880, 2160);
    EXPECT_EQ(centre.x, 256);
    EXPECT_EQ(centre.y, 192);
    FramePoint left_bar = frame_point_of(100, 10, frame, frame, buffer, 480, 0, 2880, 2160);
    EXPECT_LT(left_bar.x, 0);
    // Position 10 on the right output is 1930 in the layout, or 3860 in buffer pixels, beyond the
    // area's right edge at 3360. The result is not clamped to the frame.
    FramePoint beyond = frame_point_of(10, 10, right, frame, buffer, 480, 0, 2880, 2160);
    EXPECT_GT(beyond.x, 511);
}
