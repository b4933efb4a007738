// The frame's place on a monitor.
#include "platform/input/frame_placement.h"

#include <cmath>

#include "platform/frame_geometry.h"

// Fits the frame to a monitor by taking the smaller of the two size ratios as scale and splitting
// the space left over into two bars. The other functions use that placement to convert points in
// either direction.
FramePlacement frame_placement(int monitor_width, int monitor_height) {
    float wide = static_cast<float>(monitor_width) / static_cast<float>(SCREEN_WIDTH);
    float high = static_cast<float>(monitor_height) / static_cast<float>(SCREEN_HEIGHT);
    FramePlacement placement = {wide, 0, 0};
    if (wide < high) {
        int area_height = static_cast<int>(std::floor(static_cast<float>(SCREEN_HEIGHT) * wide));
        // An odd remainder puts the extra pixel below: 5 spare rows give top 2.
        placement.top = (monitor_height - area_height) / 2;
    } else {
        placement.scale = high;
        int area_width = static_cast<int>(std::floor(static_cast<float>(SCREEN_WIDTH) * high));
        placement.left = (monitor_width - area_width) / 2;
    }
    return placement;
}

FramePoint frame_point_on_monitor(const FramePlacement& placement, int x, int y) {
    return FramePoint{static_cast<int>(static_cast<float>(x - placement.left) / placement.scale),
                      static_cast<int>(static_cast<float>(y - placement.top) / placement.scale)};
}

FramePoint monitor_point_of(const FramePlacement& placement, FramePoint point) {
    // The half keeps the result inside the pixel when the scale is fractional. At scale 1.5 with
    // no offset, pixel 1 maps to 2, which reads back as 1; without the half it would map to 1 and
    // read back as 0.
    return FramePoint{static_cast<int>((static_cast<float>(point.x) + 0.5f) * placement.scale) + placement.left,
                      static_cast<int>((static_cast<float>(point.y) + 0.5f) * placement.scale) + placement.top};
}
