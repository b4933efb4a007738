/*
 * Works out the frame output, buffer sizes and pointer mapping from its arguments alone, keeping
 * no state between calls.
 */
#include "platform/wayland/placement.h"

#include <cmath>

#include "platform/frame_geometry.h"

int frame_output_index(const OutputPlace* places, const bool* usable, int count) {
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
        if (!usable[i]) {
            continue;
        }
        // Strict comparisons keep the lower index on a full tie. With places (1920,0), (0,200) and
        // (0,0), chosen goes from 0 to 1 to 2.
        if (chosen < 0 || places[i].x < places[chosen].x ||
            (places[i].x == places[chosen].x && places[i].y < places[chosen].y)) {
            chosen = i;
        }
    }
    return chosen;
}

namespace {

int rounded_half_away(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

}  // namespace

OutputBuffer output_buffer_for(int surface_width, int surface_height, const OutputPlace& place, bool viewporter) {
    OutputBuffer buffer = {};
    if (place.scale_120 > 0 && viewporter) {
        // A width of 1366 at scale_120 = 150 gives 1707.5, so 1708.
        buffer.width = rounded_half_away(surface_width * place.scale_120 / 120.0);
        buffer.height = rounded_half_away(surface_height * place.scale_120 / 120.0);
        buffer.buffer_scale = 1;
        buffer.through_viewport = true;
        return buffer;
    }
    // Also taken for a fractional scale without a viewporter; a whole scale of 0 counts as 1.
    int scale = place.scale > 0 ? place.scale : 1;
    buffer.width = surface_width * scale;
    buffer.height = surface_height * scale;
    buffer.buffer_scale = scale;
    buffer.through_viewport = false;
    return buffer;
}

int black_buffer_divisor(int surface_width, int surface_height) {
    // For 1366 x 768, 8 and 4 leave a remainder in the width, so the result is 2.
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
    // Until the frame output's size is known, the division is skipped and surface units stand in
    // for pixels.
    if (frame.width > 0 && frame.height > 0) {
        x = x * frame_buffer.width / frame.width;
        y = y * frame_buffer.height / frame.height;
    }
    FramePoint point = {0, 0};
    if (area_width > 0 && area_height > 0) {
        // On a 1920 wide output with a 3840 wide buffer, surface x 960 becomes 1920; with the area
        // at 480 and 2880 wide, that is (1920 - 480) * 512 / 2880 = 256.
        point.x = static_cast<int>((x - area_left) * SCREEN_WIDTH / area_width);
        point.y = static_cast<int>((y - area_top) * SCREEN_HEIGHT / area_height);
    }
    return point;
}
