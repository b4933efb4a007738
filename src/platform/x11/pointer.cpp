// Warps, positions and the centring's clock on SDL.
#include "platform/x11/pointer.h"

#include <X11/Xlib.h>

#include <cmath>

#include "platform/input/frame_placement.h"
#include "platform/input/pointer_centring.h"
#include "platform/x11/x11_screen.h"
#include "platform/frame_geometry.h"
#include "platform/x11/x_window.h"

namespace {

PointerCentring centring = {CENTRING_SETTLED, 0, 0, {0, 0}, {0, 0}, true, false, {}, 0, {0, 0}, false};

constexpr FramePoint FRAME_CENTRE = {SCREEN_CENTRE_X, SCREEN_CENTRE_Y};

SDL_Rect monitor_bounds = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
FramePlacement placement = {1.0f, 0, 0};

// Where the pointer was before the first warp, to be put back at the end.
bool pointer_warped = false;
SDL_Point pointer_before = {0, 0};

void place_frame_on(const SDL_Rect& monitor) {
    monitor_bounds = monitor;
    placement = frame_placement(monitor.w, monitor.h);
}

FramePoint frame_point(int desktop_x, int desktop_y) {
    return frame_point_on_monitor(placement, desktop_x - monitor_bounds.x, desktop_y - monitor_bounds.y);
}

// The middle of the centre pixel in desktop coordinates.
SDL_Point centre_on_desktop() {
    FramePoint centre = monitor_point_of(placement, FRAME_CENTRE);
    return SDL_Point{monitor_bounds.x + centre.x, monitor_bounds.y + centre.y};
}

// Warped on the root window, which a window manager that is still placing
// the saver window cannot make miss.
void warp_to_centre() {
    SDL_Point centre = centre_on_desktop();
    SDL_WarpMouseGlobal(centre.x, centre.y);
    pointer_warped = true;
}

// Where the pointer is, and whether that is the centre.
CentringStep look_at_pointer() {
    SDL_Point pointer = pointer_on_desktop();
    SDL_Point centre = centre_on_desktop();
    bool there = pointer.x >= centre.x - 3 && pointer.x <= centre.x + 3 && pointer.y >= centre.y - 3 &&
                 pointer.y <= centre.y + 3;
    return centring_looked(&centring, there, frame_point(pointer.x, pointer.y), SDL_GetTicks64());
}

void take_step(CentringStep step) {
    while (step != CENTRING_NOTHING) {
        switch (step) {
        case CENTRING_FOCUS_AND_WARP:
            SDL_SetWindowInputFocus(x11_screen.native);
            warp_to_centre();
            step = CENTRING_NOTHING;
            break;
        case CENTRING_WARP:
            warp_to_centre();
            step = CENTRING_NOTHING;
            break;
        case CENTRING_LOOK:
            step = look_at_pointer();
            break;
        case CENTRING_NOTHING:
            break;
        }
    }
}

// The window's place goes with the move: under Xwayland a resting pointer's
// report can jump by a step of the window's long after it. In frame pixels
// from the monitor's origin, rounded down as a report inside the frame is,
// so that the window's steps and the reports' jumps round alike (the window
// lies around the origin, where a cut towards zero would round the other way).
void window_placed() {
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(x11_screen.native, &x, &y);
    FramePoint place = {static_cast<int>(std::floor(static_cast<float>(x - monitor_bounds.x) / placement.scale)),
                        static_cast<int>(std::floor(static_cast<float>(y - monitor_bounds.y) / placement.scale))};
    centring_window_placed(&centring, place, SDL_GetTicks64());
}

}  // namespace

void start_pointer_centring(const SDL_Rect& monitor) {
    place_frame_on(monitor);
    pointer_warped = false;
    pointer_before = pointer_on_desktop();
    bool focused = SDL_GetKeyboardFocus() == x11_screen.native;
    take_step(centring_start(&centring, FRAME_CENTRE, !x11_screen.xwayland, focused, SDL_GetTicks64()));
}

void advance_pointer_centring() {
    if (x11_screen.native != nullptr && centring.state != CENTRING_SETTLED) {
        take_step(centring_tick(&centring, SDL_GetTicks64()));
    }
}

void pointer_window_moved() {
    window_placed();
}

void pointer_monitor_changed(const SDL_Rect& monitor) {
    place_frame_on(monitor);
    window_placed();
}

void pointer_focus_gained() {
    take_step(centring_focus_gained(&centring, SDL_GetTicks64()));
}

SDL_Point pointer_on_desktop() {
    SDL_Point point = {0, 0};
    XWindowOf x;
    if (!x_window_of(x11_screen.native, &x)) {
        SDL_GetGlobalMouseState(&point.x, &point.y);
        return point;
    }
    Window root = 0;
    Window child = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned int state = 0;
    XQueryPointer(x.display, x.window, &root, &child, &point.x, &point.y, &window_x, &window_y, &state);
    return point;
}

// A move that would end the saver may be the X server's, keeping the
// pointer on a monitor that just changed: the layout is asked first.
bool pointer_report(int desktop_x, int desktop_y, FramePoint* heard) {
    *heard = frame_point(desktop_x, desktop_y);
    if (!centring_report(&centring, heard, SDL_GetTicks64())) {
        return false;
    }
    return centring_keeps_still(centring, *heard) || !follow_monitors();
}

FramePoint pointer_position(int desktop_x, int desktop_y) {
    return centring_position(centring, frame_point(desktop_x, desktop_y));
}

void restart_pointer_centring(const SDL_Rect& monitor) {
    place_frame_on(monitor);
    pointer_frame_may_move();
}

void pointer_frame_may_move() {
    take_step(centring_frame_moved(&centring, !x11_screen.xwayland, SDL_GetTicks64()));
}

void restore_pointer() {
    if (pointer_warped) {
        SDL_WarpMouseGlobal(pointer_before.x, pointer_before.y);
        pointer_warped = false;
    }
    centring.state = CENTRING_SETTLED;
}
