// The X side of an SDL window, for what SDL does not offer: the connection
// SDL opened and the window's own X id.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

struct XWindowOf {
    Display* display;
    Window window;
};

// False where the window is not an X window (SDL on another driver).
bool x_window_of(SDL_Window* window, XWindowOf* x);
