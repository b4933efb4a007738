/*
 * Turns a monitor's place in the layout into a rectangle of a window's pixels.
 * frame_part_of_window compares sizes alone through window_fits_monitor and gives the whole buffer
 * on a fit; otherwise monitor_part_of_window scales the monitor's edges and clips them.
 */
#include "platform/desktop/monitor_part.h"

#include <algorithm>

bool window_fits_monitor(int window_width, int window_height, int monitor_width, int monitor_height) {
    if (monitor_width <= 0 || monitor_height <= 0) {
        return true;
    }
    return window_width <= monitor_width + 1 && window_height <= monitor_height + 1;
}

PixelArea monitor_part_of_window(const LayoutRect& window, const LayoutRect& monitor, int pixel_width,
                                 int pixel_height) {
    PixelArea part = {0, 0, 0, 0};
    if (window.width <= 0 || window.height <= 0) {
        return part;
    }
    // Layout units from the window's origin to its pixels, in 64 bits: a
    // large buffer's pixels times a far monitor's units pass 2^31.
    auto to_pixels = [](long long units, int pixels, int window_units) {
        return static_cast<int>(units * pixels / window_units);
    };
    long long left_units = static_cast<long long>(monitor.x) - window.x;
    long long top_units = static_cast<long long>(monitor.y) - window.y;
    // Edges are scaled, not widths, so adjoining monitors get the same truncated boundary. With a
    // window at 0, 3840 units and 7680 pixels wide, a monitor at 1920 of width 1920 gives left
    // 3840 and right 7680.
    int left = to_pixels(left_units, pixel_width, window.width);
    int top = to_pixels(top_units, pixel_height, window.height);
    int right = to_pixels(left_units + monitor.width, pixel_width, window.width);
    int bottom = to_pixels(top_units + monitor.height, pixel_height, window.height);
    part.left = std::max(0, std::min(left, pixel_width));
    part.top = std::max(0, std::min(top, pixel_height));
    // A monitor wholly left of the window has a right edge of 0 or less, which the outer max turns
    // into width 0.
    part.width = std::max(0, std::min(right, pixel_width) - part.left);
    part.height = std::max(0, std::min(bottom, pixel_height) - part.top);
    return part;
}

PixelArea frame_part_of_window(const LayoutRect& window, const LayoutRect& monitor, int pixel_width, int pixel_height) {
    if (window_fits_monitor(window.width, window.height, monitor.width, monitor.height)) {
        return PixelArea{0, 0, pixel_width, pixel_height};
    }
    return monitor_part_of_window(window, monitor, pixel_width, pixel_height);
}
