// Where the frame goes in a window a compositor gave more than its monitor,
// and that the pointer, read against the monitor, reads that same part.
#include "platform/desktop/monitor_part.h"

#include <gtest/gtest.h>

#include "platform/input/frame_placement.h"
#include "platform/scale/scalers.h"

namespace {

TEST(MonitorPart, AWindowFitsItsMonitorBarARoundingUnit) {
    struct Case {
        const char* name;
        int window_width;
        int window_height;
        int monitor_width;
        int monitor_height;
        bool fits;
    } cases[] = {
        {"its own size", 1280, 720, 1280, 720, true},
        {"a unit of rounding more", 1281, 721, 1280, 720, true},
        {"smaller", 640, 480, 1280, 720, true},
        {"two units wider", 1282, 720, 1280, 720, false},
        {"the layout of two side by side", 2560, 720, 1280, 720, false},
        {"the layout of two one above the other", 1280, 1440, 1280, 720, false},
        {"a monitor of no known size", 2560, 720, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(window_fits_monitor(c.window_width, c.window_height, c.monitor_width, c.monitor_height), c.fits);
    }
}

// cage gives a window the whole layout; the layout's origin need not be 0, 0.
TEST(MonitorPart, TheFrameGoesOnItsMonitorsPartOfALargerWindow) {
    const LayoutRect layout = {0, 0, 2560, 720};
    const LayoutRect left = {0, 0, 1280, 720};
    const LayoutRect right = {1280, 0, 1280, 720};
    struct Case {
        const char* name;
        LayoutRect window;
        LayoutRect monitor;
        int pixel_width;
        int pixel_height;
        PixelArea part;
    } cases[] = {
        {"the window on its monitor alone", right, right, 1280, 720, {0, 0, 1280, 720}},
        {"a unit larger, of rounding: all of it", {1280, 0, 1281, 720}, right, 1281, 720, {0, 0, 1281, 720}},
        {"the layout, the left monitor", layout, left, 2560, 720, {0, 0, 1280, 720}},
        {"the layout, the right monitor", layout, right, 2560, 720, {1280, 0, 1280, 720}},
        {"the layout at scale 2, the right monitor", layout, right, 5120, 1440, {2560, 0, 2560, 1440}},
        {"a monitor beyond the window: none of it", {-1280, 0, 2560, 720}, right, 2560, 720, {2560, 0, 0, 720}},
        {"a layout left of the origin, its second monitor",
         {-1280, 0, 2560, 720},
         {0, 0, 1280, 720},
         2560,
         720,
         {1280, 0, 1280, 720}},
        {"one above the other, the lower", {0, 0, 1280, 1440}, {0, 720, 1280, 720}, 1280, 1440, {0, 720, 1280, 720}},
        {"the monitor half outside the window",
         {0, 0, 2560, 720},
         {1920, 0, 1280, 720},
         2560,
         720,
         {1920, 0, 640, 720}},
        // Pixels times units past 2^31.
        {"a very large buffer",
         {0, 0, 30000, 20000},
         {20000, 0, 10000, 20000},
         120000,
         80000,
         {80000, 0, 40000, 80000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelArea part = frame_part_of_window(c.window, c.monitor, c.pixel_width, c.pixel_height);
        EXPECT_EQ(part.left, c.part.left);
        EXPECT_EQ(part.top, c.part.top);
        EXPECT_EQ(part.width, c.part.width);
        EXPECT_EQ(part.height, c.part.height);
    }
}

// The X screen reads pointer positions on the desktop against the frame's
// monitor (frame_placement.h) and draws into the monitor's part of the
// window through the part's 4:3 area (scale_area_4_3): a point the frame
// shows at a frame pixel reads as that pixel, on either monitor of a kiosk's
// layout, so the still zone lies around the frame's centre as it is shown.
TEST(MonitorPart, APointerReadAgainstTheMonitorHitsTheFrameShownInItsPart) {
    const LayoutRect window = {0, 0, 2560, 720};
    for (const LayoutRect& monitor : {LayoutRect{0, 0, 1280, 720}, LayoutRect{1280, 0, 1280, 720}}) {
        SCOPED_TRACE(monitor.x);
        PixelArea part = frame_part_of_window(window, monitor, window.width, window.height);
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        scale_area_4_3(part.width, part.height, &left, &top, &width, &height);
        FramePlacement placement = frame_placement(monitor.width, monitor.height);
        for (FramePoint pixel : {FramePoint{256, 192}, FramePoint{0, 0}, FramePoint{511, 383}, FramePoint{40, 300}}) {
            // The middle of the frame pixel as the part shows it, on the desktop.
            double scale = static_cast<double>(width) / SCREEN_WIDTH;
            int desktop_x = window.x + part.left + left + static_cast<int>((pixel.x + 0.5) * scale);
            int desktop_y = window.y + part.top + top + static_cast<int>((pixel.y + 0.5) * scale);
            FramePoint read = frame_point_on_monitor(placement, desktop_x - monitor.x, desktop_y - monitor.y);
            EXPECT_EQ(read.x, pixel.x);
            EXPECT_EQ(read.y, pixel.y);
        }
    }
}

}  // namespace
