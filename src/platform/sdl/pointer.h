// The pointer of the SDL screen: put at the centre of the frame when the
// saver window appears (platform/input/pointer_centring.h, driven by SDL's
// clock and warps), its positions read into frame coordinates, and put back
// where it was at the end.
#pragma once

#include <SDL.h>

#include "platform/input/input_messages.h"

// The native window appeared: wait for its focus, then put the pointer at
// the centre of the frame; under Xwayland leave it where it is.
void start_pointer_centring();
// Each pump, while the centring is not settled.
void advance_pointer_centring();
void pointer_focus_gained();

// A pointer position reported in a window of the saver's (its own or a
// cover) as the saver is to hear it; false when it is to be dropped.
bool pointer_report(Uint32 window_id, int x, int y, FramePoint* heard);
// A button's position, which settles nothing.
FramePoint pointer_position(Uint32 window_id, int x, int y);

// Back where it was before the saver put it at the centre.
void restore_pointer();
