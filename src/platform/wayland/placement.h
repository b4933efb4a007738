// Where the Wayland screen puts things, as plain arithmetic with no Wayland
// in it, so that the tests check it without a compositor: which output
// shows the frame, how large each surface's buffer is at the output's scale,
// and where a pointer position on any surface lies in frame coordinates.
//
// Surface units are the compositor's logical pixels (what configure gives);
// buffer pixels are the output's real ones: an output at scale 2 gets a
// buffer twice as wide and high as its surface, one at a fractional scale
// such as 1.5 one 1.5 times as large, shown at the surface's size through a
// viewport.
#pragma once

#include "platform/desktop/monitor_part.h"
#include "platform/input/input_messages.h"

struct OutputPlace {
    int x;  // its top-left corner in the layout, in surface units
    int y;
    int width;  // its size in surface units, 0 until known
    int height;
    int scale;        // the whole buffer scale it reports, 1 until it says
    int scale_120;    // a fractional scale in 1/120, 0 where none is offered
    int pixel_width;  // its mode's pixels, turned as the layout shows them; 0 until known
    int pixel_height;
};

// The output that shows the frame: the leftmost one, of those at the same x
// the topmost, of those the first announced (the lowest index). -1 when no
// entry is usable.
int frame_output_index(const OutputPlace* places, const bool* usable, int count);

struct OutputBuffer {
    int width;  // in buffer pixels
    int height;
    int buffer_scale;       // for wl_surface.set_buffer_scale
    bool through_viewport;  // shown at the surface's size by a viewport
};

// The buffer for a surface of that size on an output at those scales. A
// fractional scale counts only with a viewport to show it; the size is then
// rounded half away from zero, as the compositor rounds it. A compositor
// without the fractional-scale protocol reports a fractional scale as the
// whole one above it (sway: 2 for 1.5 and 1.75); where the surface covers
// its output and the output's pixels are not the surface's size times that
// scale, the buffer has the output's own pixels, shown through a viewport,
// so that the compositor does not shrink a larger buffer onto them.
OutputBuffer output_buffer_for(int surface_width, int surface_height, const OutputPlace& place, bool viewporter);

// Whether a surface of that size lies on its output alone
// (window_fits_monitor, platform/desktop/monitor_part.h). A kiosk compositor
// (cage) gives every toplevel the whole layout instead.
bool surface_fits_output(int surface_width, int surface_height, const OutputPlace& place);

// Where a surface of that size on the output lies in the layout (the
// outputs' bounding box), in surface units: on the output, or, where it is
// not on its own output alone, from the layout's top-left corner, as a
// kiosk compositor shows it.
OutputPlace surface_place_for(int surface_width, int surface_height, const OutputPlace& place,
                              const OutputPlace& layout, bool on_own_output);

// A rectangle of a buffer, in buffer pixels.
using BufferArea = PixelArea;

// The part of a surface's buffer (laid in the layout at surface) that shows
// on the output at place: the whole buffer where the surface is on its own
// output alone, else the output's own part of it (monitor_part_of_window).
BufferArea own_output_area(const OutputPlace& surface, const OutputPlace& place, const OutputBuffer& buffer,
                           bool on_own_output);

// A black output's one buffer is its surface's size divided by this (the
// largest of 8, 4 and 2 that divides both sides, else 1), stretched back by
// a viewport: a whole factor, which every renderer fills to the last row,
// where one pixel stretched left rows uncovered on sway's pixman renderer.
int black_buffer_divisor(int surface_width, int surface_height);

// A pointer position on the surface laid at `on` (surface_place_for), in
// frame coordinates of the frame shown on the surface laid at `frame` with a
// buffer of frame_buffer and the frame's area (left, top, width, height, in
// buffer pixels) on it. Points
// outside the area lie outside 0..511 x 0..383; like the X screen's mapping
// it truncates toward zero.
FramePoint frame_point_of(double surface_x, double surface_y, const OutputPlace& on, const OutputPlace& frame,
                          const OutputBuffer& frame_buffer, int area_left, int area_top, int area_width,
                          int area_height);
