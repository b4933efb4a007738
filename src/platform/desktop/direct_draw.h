// The one DirectDraw object of the desktop screens and its primary surface,
// for the rest of the shared room (direct_draw.cpp says what they do).
#pragma once

#include "platform/desktop/desktop_screen.h"

// DirectDrawCreate once the screen is chosen, while no other object lives:
// connects the screen and makes the object; DDERR_NODIRECTDRAWHW when the
// screen cannot connect.
HRESULT desktop_direct_draw_create(const DesktopScreen* screen, LPDIRECTDRAW FAR* direct_draw);

// The screen the living DirectDraw object drives, or null before the first
// and after its release.
const DesktopScreen* desktop_screen_in_use();
