// The other monitors while the stand-alone saver runs: each that the saver's
// window does not cover gets a black borderless window of its own for the
// whole run, so that no desktop, notification or open document stays in
// view beside the frame; they are made again when the monitors change
// (monitor_changes.cpp). Their input counts as the saver window's
// (input.cpp), and they go with the display.
//
// The windows are painted by the X server itself: their background is set
// to black, so every exposure is filled without a renderer or a present.
#include <X11/Xlib.h>

#include <vector>

#include "platform/x11/x11_screen.h"
#include "platform/x11/x_window.h"

namespace {

std::vector<SDL_Window*> covers;

void paint_black(SDL_Window* window) {
    XWindowOf x;
    if (!x_window_of(window, &x)) {
        return;
    }
    Display* display = x.display;
    XSetWindowBackground(display, x.window, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, x.window);
    XFlush(display);
}

}  // namespace

void open_monitor_covers(const MonitorLayout& layout, int saver_monitor, bool unmanaged, const SDL_Rect* saver_window) {
    covers.clear();
    for (int monitor = 0; monitor < monitor_count(layout); ++monitor) {
        const SDL_Rect& bounds = layout.monitors[monitor].bounds;
        SDL_Rect overlap;
        bool under_saver_window = saver_window != nullptr && SDL_IntersectRect(saver_window, &bounds, &overlap) &&
                                  SDL_RectEquals(&overlap, &bounds);
        // The saver's window is black beyond the frame's part of it, and a
        // cover over it might hide the frame (outputs that mirror each other).
        if (monitor == saver_monitor || under_saver_window) {
            continue;
        }
        // A monitor left uncovered is no reason to refuse the saver.
        // SDL makes a tooltip an override-redirect window.
        Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR |
                       (unmanaged ? SDL_WINDOW_TOOLTIP : 0);
        SDL_Window* cover = SDL_CreateWindow("ashfly", bounds.x, bounds.y, bounds.w, bounds.h, flags);
        if (cover != nullptr) {
            paint_black(cover);
            covers.push_back(cover);
        }
    }
}

bool is_monitor_cover(Uint32 window_id) {
    for (SDL_Window* cover : covers) {
        if (SDL_GetWindowID(cover) == window_id) {
            return true;
        }
    }
    return false;
}

void close_monitor_covers() {
    for (SDL_Window* cover : covers) {
        SDL_DestroyWindow(cover);
    }
    covers.clear();
}
