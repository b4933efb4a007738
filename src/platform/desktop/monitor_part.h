// Where the frame goes in the saver's window on a monitor (an X window, a
// Wayland surface), as plain arithmetic for both desktop screens. A window
// lies on its monitor alone as a rule; a kiosk compositor (cage) gives every
// window the whole layout of its outputs instead. There the frame goes on
// its own monitor's part of the window, black around, so that it lands whole
// on one monitor and no boundary between monitors runs through it.
//
// Layout units are the desktop's (X's pixels, a compositor's logical
// pixels); a window's pixels are its buffer's, of which a scale may give it
// more than it has units.
#pragma once

// A window or a monitor where the layout has it, in layout units.
struct LayoutRect {
    int x;
    int y;
    int width;
    int height;
};

// A rectangle of a window's pixels, from its top-left corner.
struct PixelArea {
    int left;
    int top;
    int width;
    int height;
};

// Whether a window of that size lies on a monitor of that size alone: no
// larger than it, a unit of rounding aside. A monitor whose size is not yet
// known (0) takes any window.
bool window_fits_monitor(int window_width, int window_height, int monitor_width, int monitor_height);

// The monitor's part of a window laid at `window` with pixel_width x
// pixel_height pixels, in those pixels (each axis at the window's own ratio
// of pixels to units, truncated), clipped to the window: empty where the two
// do not meet.
PixelArea monitor_part_of_window(const LayoutRect& window, const LayoutRect& monitor, int pixel_width,
                                 int pixel_height);

// The part of the window the frame goes in: the whole window where it fits
// the monitor, else that monitor's part of it.
PixelArea frame_part_of_window(const LayoutRect& window, const LayoutRect& monitor, int pixel_width, int pixel_height);
