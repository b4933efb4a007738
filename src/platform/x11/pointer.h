// The pointer of the X screen: put at the centre of the frame when the
// saver window appears (platform/input/pointer_centring.h, driven by SDL's
// clock and warps), its positions read into frame coordinates, and put back
// where it was at the end.
//
// Positions are the X server's desktop coordinates, read against the saver's
// monitor (platform/input/frame_placement.h): a point on a cover of another
// monitor lies far outside the frame.
#pragma once

#include <SDL.h>

#include "platform/input/input_messages.h"

// The native window appeared on the monitor (its desktop bounds): wait for its focus, then put
// the pointer at the centre of the frame; under Xwayland leave it where it is.
void start_pointer_centring(const SDL_Rect& monitor);
// Each pump, while the centring is not settled.
void advance_pointer_centring();
void pointer_focus_gained();
// The saver window was moved or resized.
void pointer_window_moved();
// The saver window was found on another monitor (its desktop bounds) than
// the one it was made for.
void pointer_monitor_changed(const SDL_Rect& monitor);

// A pointer position reported on the desktop as the saver is to hear it;
// false when it is to be dropped.
bool pointer_report(int desktop_x, int desktop_y, FramePoint* heard);
// A button's position, which settles nothing.
FramePoint pointer_position(int desktop_x, int desktop_y);

// Where the X server has the pointer on the desktop. SDL's pointer events
// carry the place in their window, which a window manager may be moving
// under a pointer that rests, and SDL's own global place is one it read
// some time ago.
SDL_Point pointer_on_desktop();

// The frame moved or changed its size under the pointer (its monitor
// changed): the pointer goes to its new centre, and the moves until it is
// there are not the user's.
void restart_pointer_centring(const SDL_Rect& monitor);
// The same where the frame's new monitor is not known yet (the compositor
// places the window under Xwayland; pointer_monitor_changed says where).
void pointer_frame_may_move();

// Back where it was before the saver put it at the centre.
void restore_pointer();
