// Xwayland, the X server of a Wayland session, known from its XWAYLAND
// extension (Xwayland 23.1 on) or, on older ones such as Debian 12's 22.1,
// from the "RANDR Emulation" property it gives its outputs (21.1 on), or
// from its monitors' names where the compositor names no outputs (XWAYLAND0,
// XWAYLAND1 and so on; under KWin they carry the compositor's names).
//
// There the compositor's X window manager places a borderless window like
// any other (weston's beside its panel, sway's in a tile of the focused
// output), so the saver asks it for full screen; the covers of the other
// monitors are unmanaged windows (monitor_covers.cpp), which stay where they
// are put. weston's manager now and then drops that state of a window mapped
// soon after its own start; for the first seconds the saver looks where its
// window really is and asks again when it does not cover its monitor.
#include <X11/Xlib.h>

#include <cstring>

#include <SDL_syswm.h>

#include "platform/sdl/screen.h"

namespace {

int full_screen_monitor = 0;
Uint64 watch_until = 0;
Uint64 next_look = 0;
constexpr Uint64 WATCH_MS = 3000;
constexpr Uint64 LOOK_EVERY_MS = 250;

// SDL reports a full-screen window at its monitor's origin whatever the
// window manager did: the X server is asked instead.
bool covers_monitor(SDL_Window* window, const SDL_Rect& bounds) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) {
        return true;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &x, &y, &child);
    return x <= bounds.x && y <= bounds.y && x + attributes.width >= bounds.x + bounds.w &&
           y + attributes.height >= bounds.y + bounds.h;
}

}  // namespace

bool x_server_is_xwayland(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (XQueryExtension(info.info.x11.display, "XWAYLAND", &opcode, &event, &error)) {
            return true;
        }
        // The atom exists once the server has named the property; no X
        // server but Xwayland does.
        if (XInternAtom(info.info.x11.display, "RANDR Emulation", True) != None) {
            return true;
        }
    }
    for (int monitor = 0; monitor < SDL_GetNumVideoDisplays(); ++monitor) {
        const char* name = SDL_GetDisplayName(monitor);
        if (name != nullptr && std::strncmp(name, "XWAYLAND", 8) == 0) {
            return true;
        }
    }
    return false;
}

void start_full_screen_under_xwayland(int monitor) {
    SDL_SetWindowFullscreen(sdl_screen.native, SDL_WINDOW_FULLSCREEN_DESKTOP);
    full_screen_monitor = monitor;
    Uint64 now = SDL_GetTicks64();
    watch_until = now + WATCH_MS;
    next_look = now + LOOK_EVERY_MS;
}

void keep_full_screen_under_xwayland() {
    if (watch_until == 0 || sdl_screen.native == nullptr) {
        return;
    }
    Uint64 now = SDL_GetTicks64();
    if (now >= watch_until) {
        watch_until = 0;
        return;
    }
    if (now < next_look) {
        return;
    }
    next_look = now + LOOK_EVERY_MS;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(full_screen_monitor, &bounds) != 0 || covers_monitor(sdl_screen.native, bounds)) {
        return;
    }
    // Asking again for a state SDL believes set is no request at all.
    SDL_SetWindowFullscreen(sdl_screen.native, 0);
    SDL_SetWindowFullscreen(sdl_screen.native, SDL_WINDOW_FULLSCREEN_DESKTOP);
}
