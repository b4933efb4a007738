/*
 * Turns sizes and positions of outputs and surfaces into buffer sizes, buffer rectangles and frame
 * coordinates. The functions keep no state and call no Wayland, so a result depends on the
 * arguments alone. A surface is first given its place in the layout; that place and its buffer
 * size then yield the part of the buffer its output shows, and lead a pointer position back into
 * the frame.
 */
#include "platform/wayland/placement.h"

#include <cmath>
#include <cstdlib>

#include "platform/frame_geometry.h"

int frame_output_index(const OutputPlace* places, const bool* usable, int count) {
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
        if (!usable[i]) {
            continue;
        }
        // Both comparisons are strict, so of two outputs at the same corner the lower index stays
        // chosen.
        if (chosen < 0 || places[i].x < places[chosen].x ||
            (places[i].x == places[chosen].x && places[i].y < places[chosen].y)) {
            chosen = i;
        }
    }
    return chosen;
}

namespace {

// A half goes up: 2560.5 gives 2561.
int rounded_half_away(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

// The surface is the output's size, a unit of rounding aside.
bool covers_output_exactly(int surface_width, int surface_height, const OutputPlace& place) {
    // An output size still 0 never counts as covered, which keeps the mode's pixels from being
    // used on a guess.
    return place.width > 0 && place.height > 0 && std::abs(surface_width - place.width) <= 1 &&
           std::abs(surface_height - place.height) <= 1;
}

}  // namespace

OutputBuffer output_buffer_for(int surface_width, int surface_height, const OutputPlace& place, bool viewporter) {
    OutputBuffer buffer = {};
    // At scale_120 = 180 a 1707x960 surface gets a 2561x1440 buffer.
    if (place.scale_120 > 0 && viewporter) {
        buffer.width = rounded_half_away(surface_width * place.scale_120 / 120.0);
        buffer.height = rounded_half_away(surface_height * place.scale_120 / 120.0);
        buffer.buffer_scale = 1;
        buffer.through_viewport = true;
        return buffer;
    }
    int scale = place.scale > 0 ? place.scale : 1;
    // An unknown mode counts as whole, as there are no pixels to compare with. A 1707x960 surface
    // at scale 2 would need 3414x1920; on a 2560x1440 mode that differs, so the mode's size is
    // taken below.
    bool whole_scale = place.pixel_width <= 0 || place.pixel_height <= 0 ||
                       (surface_width * scale == place.pixel_width && surface_height * scale == place.pixel_height);
    if (!whole_scale && viewporter && covers_output_exactly(surface_width, surface_height, place)) {
        buffer.width = place.pixel_width;
        buffer.height = place.pixel_height;
        buffer.buffer_scale = 1;
        buffer.through_viewport = true;
        return buffer;
    }
    buffer.width = surface_width * scale;
    buffer.height = surface_height * scale;
    buffer.buffer_scale = scale;
    buffer.through_viewport = false;
    return buffer;
}

bool surface_fits_output(int surface_width, int surface_height, const OutputPlace& place) {
    return window_fits_monitor(surface_width, surface_height, place.width, place.height);
}

OutputPlace surface_place_for(int surface_width, int surface_height, const OutputPlace& place,
                              const OutputPlace& layout, bool on_own_output) {
    // The copy keeps the output's scales and mode pixels; position and size are replaced.
    OutputPlace surface = place;
    if (!on_own_output) {
        surface.x = layout.x;
        surface.y = layout.y;
    }
    surface.width = surface_width;
    surface.height = surface_height;
    return surface;
}

BufferArea own_output_area(const OutputPlace& surface, const OutputPlace& place, const OutputBuffer& buffer,
                           bool on_own_output) {
    // A surface without a size gives no ratio to its buffer, so it too gets the whole buffer.
    if (on_own_output || surface.width <= 0 || surface.height <= 0) {
        return BufferArea{0, 0, buffer.width, buffer.height};
    }
    return monitor_part_of_window(LayoutRect{surface.x, surface.y, surface.width, surface.height},
                                  LayoutRect{place.x, place.y, place.width, place.height}, buffer.width, buffer.height);
}

int black_buffer_divisor(int surface_width, int surface_height) {
    // 1920x1080 gives 8, 1366x768 gives 2.
    for (int divisor = 8; divisor > 1; divisor /= 2) {
        if (surface_width % divisor == 0 && surface_height % divisor == 0) {
            return divisor;
        }
    }
    return 1;
}

FramePoint frame_point_of(double surface_x, double surface_y, const OutputPlace& on, const OutputPlace& frame,
                          const OutputBuffer& frame_buffer, int area_left, int area_top, int area_width,
                          int area_height) {
    // Into the frame output's surface units, then its buffer pixels.
    double x = surface_x + on.x - frame.x;
    double y = surface_y + on.y - frame.y;
    // Skipped while the frame surface has no size, which would divide by zero.
    if (frame.width > 0 && frame.height > 0) {
        x = x * frame_buffer.width / frame.width;
        y = y * frame_buffer.height / frame.height;
    }
    FramePoint point = {0, 0};
    // With a 1280 wide surface, a 2560 wide buffer and an area 1920 wide from 320, surface x 640
    // becomes 1280, then (1280 - 320) * 512 / 1920 = 256. An empty area gives 0, 0.
    if (area_width > 0 && area_height > 0) {
        point.x = static_cast<int>((x - area_left) * SCREEN_WIDTH / area_width);
        point.y = static_cast<int>((y - area_top) * SCREEN_HEIGHT / area_height);
    }
    return point;
}
