// Where the frame lies on its monitor, for reading pointer positions: the
// largest scale that keeps its shape, centred, black bars on two sides (as
// SDL's logical size places it). Positions are read against the monitor the
// frame is meant for, never against where a window manager has the window
// for the moment, so a pointer that rests reads the same while the saver
// window is placed.
#pragma once

#include "platform/input/input_messages.h"

struct FramePlacement {
    float scale;  // monitor pixels per frame pixel
    int left;     // of the frame's area on the monitor
    int top;
};

FramePlacement frame_placement(int monitor_width, int monitor_height);

// A point of the monitor (from its top left) in frame coordinates, truncated
// towards 0 and not clamped: a point in a black bar reads as a negative
// coordinate or one past the frame's last pixel.
FramePoint frame_point_on_monitor(const FramePlacement& placement, int x, int y);

// The monitor pixel that shows the middle of a frame pixel.
FramePoint monitor_point_of(const FramePlacement& placement, FramePoint point);
