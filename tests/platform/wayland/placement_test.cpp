#include "platform/wayland/placement.h"

#include <gtest/gtest.h>

TEST(Placement, TheFrameGoesOnTheLeftmostThenTopmostUsableOutput) {
    const OutputPlace places[] = {
        {1920, 0, 1280, 1024, 1, 0, 0, 0}, {0, 1080, 1920, 1080, 1, 0, 0, 0}, {0, 0, 1920, 1080, 1, 0, 0, 0}};
    const bool all[] = {true, true, true};
    EXPECT_EQ(frame_output_index(places, all, 3), 2);
    const bool without_origin[] = {true, true, false};
    EXPECT_EQ(frame_output_index(places, without_origin, 3), 1);
    const bool none[] = {false, false, false};
    EXPECT_EQ(frame_output_index(places, none, 3), -1);
}

TEST(Placement, BuffersHaveTheOutputsRealPixels) {
    struct Case {
        const char* name;
        int surface_width;
        int surface_height;
        OutputPlace place;
        bool viewporter;
        OutputBuffer expected;
    } cases[] = {
        {"scale 1", 1920, 1080, {0, 0, 1920, 1080, 1, 0, 1920, 1080}, true, {1920, 1080, 1, false}},
        {"scale 2", 1920, 1080, {0, 0, 1920, 1080, 2, 0, 3840, 2160}, true, {3840, 2160, 2, false}},
        {"pixels not yet known", 1920, 1080, {0, 0, 0, 0, 2, 0, 0, 0}, true, {3840, 2160, 2, false}},
        {"scale 3", 640, 360, {0, 0, 640, 360, 3, 0, 1920, 1080}, true, {1920, 1080, 3, false}},
        {"turned a quarter", 1080, 1920, {0, 0, 1080, 1920, 1, 0, 1080, 1920}, true, {1080, 1920, 1, false}},
        // 1.5 through a viewport, rounded half away from zero.
        {"fractional 1.5", 1920, 1080, {0, 0, 1920, 1080, 2, 180, 2880, 1620}, true, {2880, 1620, 1, true}},
        {"fractional 1.25", 1920, 1080, {0, 0, 1920, 1080, 1, 150, 2400, 1350}, true, {2400, 1350, 1, true}},
        // No viewport to show a fractional scale: the whole one.
        {"fractional, no viewport", 1920, 1080, {0, 0, 1920, 1080, 2, 180, 2880, 1620}, false, {3840, 2160, 2, false}},
        // sway 1.7 at 1.75 and 1.5 without the fractional protocol says 2:
        // the mode's own pixels, through the viewport.
        {"1.75 said as 2", 1097, 617, {0, 0, 1097, 617, 2, 0, 1920, 1080}, true, {1920, 1080, 1, true}},
        {"1.5 said as 2", 1280, 720, {0, 0, 1280, 720, 2, 0, 1920, 1080}, true, {1920, 1080, 1, true}},
        {"1.75 said as 2, no viewport", 1097, 617, {0, 0, 1097, 617, 2, 0, 1920, 1080}, false, {2194, 1234, 2, false}},
        // A surface that is not its output's size keeps the whole scale.
        {"a surface over the layout", 2560, 720, {0, 0, 1280, 720, 2, 0, 1920, 1080}, true, {5120, 1440, 2, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputBuffer buffer = output_buffer_for(c.surface_width, c.surface_height, c.place, c.viewporter);
        EXPECT_EQ(buffer.width, c.expected.width);
        EXPECT_EQ(buffer.height, c.expected.height);
        EXPECT_EQ(buffer.buffer_scale, c.expected.buffer_scale);
        EXPECT_EQ(buffer.through_viewport, c.expected.through_viewport);
    }
}

// cage gives each toplevel the whole layout of two outputs side by side:
// each output's part of it is where that output lies in the layout.
TEST(Placement, ASurfaceOverTheLayoutShowsEachOutputInItsOwnPart) {
    const OutputPlace layout = {0, 0, 2560, 720, 1, 0, 0, 0};
    const OutputPlace left = {0, 0, 1280, 720, 1, 0, 1280, 720};
    const OutputPlace right = {1280, 0, 1280, 720, 2, 0, 2560, 1440};
    struct Case {
        const char* name;
        OutputPlace place;
        int surface_width;
        int surface_height;
        bool fits;
        BufferArea area;
    } cases[] = {
        {"its own size", left, 1280, 720, true, {0, 0, 1280, 720}},
        // A unit of rounding more: the output's own pixels still.
        {"a unit more, of rounding", left, 1281, 720, true, {0, 0, 1280, 720}},
        {"the layout, on the left", left, 2560, 720, false, {0, 0, 1280, 720}},
        {"the layout, on the right at scale 2", right, 2560, 720, false, {2560, 0, 2560, 1440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(surface_fits_output(c.surface_width, c.surface_height, c.place), c.fits);
        OutputPlace surface = surface_place_for(c.surface_width, c.surface_height, c.place, layout, c.fits);
        EXPECT_EQ(surface.x, c.fits ? c.place.x : 0);
        EXPECT_EQ(surface.width, c.surface_width);
        OutputBuffer buffer = output_buffer_for(c.surface_width, c.surface_height, c.place, true);
        BufferArea area = own_output_area(surface, c.place, buffer, c.fits);
        EXPECT_EQ(area.left, c.area.left);
        EXPECT_EQ(area.top, c.area.top);
        EXPECT_EQ(area.width, c.area.width);
        EXPECT_EQ(area.height, c.area.height);
    }
    // The pointer at the right output's centre, on a frame there: its centre.
    OutputPlace surface = surface_place_for(2560, 720, right, layout, false);
    OutputBuffer buffer = output_buffer_for(2560, 720, right, true);
    BufferArea area = own_output_area(surface, right, buffer, false);
    // The 4:3 area of 2560 x 1440: 1920 x 1440 from x 320 of the part.
    FramePoint centre =
        frame_point_of(1920.25, 360.25, surface, surface, buffer, area.left + 320, area.top, 1920, 1440);
    EXPECT_EQ(centre.x, 256);
    EXPECT_EQ(centre.y, 192);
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
    const OutputPlace frame = {0, 0, 1920, 1080, 2, 0, 3840, 2160};
    const OutputPlace right = {1920, 0, 1280, 1024, 1, 0, 1280, 1024};
    OutputBuffer buffer = output_buffer_for(1920, 1080, frame, true);
    FramePoint centre = frame_point_of(960.25, 540.25, frame, frame, buffer, 480, 0, 2880, 2160);
    EXPECT_EQ(centre.x, 256);
    EXPECT_EQ(centre.y, 192);
    FramePoint left_bar = frame_point_of(100, 10, frame, frame, buffer, 480, 0, 2880, 2160);
    EXPECT_LT(left_bar.x, 0);
    FramePoint beyond = frame_point_of(10, 10, right, frame, buffer, 480, 0, 2880, 2160);
    EXPECT_GT(beyond.x, 511);
}
