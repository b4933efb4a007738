// The one DirectDraw object of the desktop screens and its primary surface,
// for the rest of the shared room (direct_draw.cpp says what they do).
#pragma once

#include "platform/desktop/desktop_screen.h"

// DirectDrawCreate once the screen is chosen, while no other object lives
// and the close signals are caught (close_signals.h): connects the screen
// and makes the object; DDERR_NODIRECTDRAWHW, the signals given back, when
// the screen cannot connect. A close signal that came during the start
// gives the object the signalled screen in place of the one chosen, which
// is disconnected at once.
HRESULT desktop_direct_draw_create(const DesktopScreen* screen, LPDIRECTDRAW FAR* direct_draw);

// The screen of a start a close signal cut short (signalled_screen.cpp):
// nothing is connected, opened or shown, and the first poll closes the
// saver window.
extern const DesktopScreen SIGNALLED_SCREEN;

// The screen the living DirectDraw object drives, or null before the first
// and after its release.
const DesktopScreen* desktop_screen_in_use();
