// The X side of an SDL window.
#include "platform/x11/x_window.h"

#include <SDL_syswm.h>

// Asks SDL for the window's X display and id, leaving x untouched on failure.
bool x_window_of(SDL_Window* window, XWindowOf* x) {
    SDL_SysWMinfo info;
    // SDL checks this version before filling info, so it is set first.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    x->display = info.info.x11.display;
    x->window = info.info.x11.window;
    return true;
}
