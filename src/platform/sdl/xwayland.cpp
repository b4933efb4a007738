// Xwayland, the X server of a Wayland session, known from its XWAYLAND
// extension (Xwayland 23.1 on) or, on older ones such as Debian 12's 22.1,
// from its monitors, which it names XWAYLAND0, XWAYLAND1 and so on.
#include <X11/Xlib.h>

#include <cstring>

#include <SDL_syswm.h>

#include "platform/sdl/screen.h"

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
    }
    for (int monitor = 0; monitor < SDL_GetNumVideoDisplays(); ++monitor) {
        const char* name = SDL_GetDisplayName(monitor);
        if (name != nullptr && std::strncmp(name, "XWAYLAND", 8) == 0) {
            return true;
        }
    }
    return false;
}
