// Xwayland, the X server of a Wayland session, known from its XWAYLAND
// extension (Xwayland 23.1 on) or, on older ones such as Debian 12's 22.1,
// from the "RANDR Emulation" property it gives its outputs (21.1 on), or
// from its monitors' names where the compositor names no outputs (XWAYLAND0,
// XWAYLAND1 and so on; under KWin they carry the compositor's names).
//
// There the compositor's X window manager places a borderless window like
// any other (weston's beside its panel, sway's in a tile of the focused
// output), so the saver asks it for full screen, with the window resizable
// so that it can take the monitor's size. The compositor also picks the
// monitor (sway its focused one), and Xwayland knows where the pointer is
// only once it is over one of its windows, so the monitor under the pointer
// is a guess: the frame stays on the monitor the window is found covering,
// and the other monitors get their covers then, unmanaged windows
// (monitor_covers.cpp), which stay where they are put.
//
// A kiosk compositor (cage) gives the window the whole layout, over every
// monitor: the frame stays on the one expected (the start's) and goes on
// that monitor's part of the window, black around (present.cpp), and the
// monitors the window covers get no cover, as it is black there itself.
// The pointer is read against that monitor, the same part.
//
// Xwayland reports the compositor's outputs as its RandR monitors, and
// follows them as they come, go and change (sway's create_output, an output
// switched off and on). When they change (monitor_changes.cpp) the saver
// looks again, as at its start, for the monitor the compositor now has its
// window on (it moves a full-screen window off an output that goes), and
// covers the others afresh; until then the covers of the layout before stay.
// A later move of the window to another monitor takes the frame and the
// covers with it.
//
// The full-screen state is asked of the window manager here rather than
// through SDL: SDL puts the pointer back where it was in a window whose
// full-screen state it changes or that it destroys full screen, and
// Xwayland emulates a warp with the cursor hidden by locking the
// compositor's pointer, which takes some servers down (KWin's, when the seat
// gets its first pointer). weston's manager now and then drops that state of a window mapped
// soon after its own start; for the first seconds the saver looks where its
// window really is and asks again when it does not cover its monitor.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/backend.h"
#include "platform/desktop/monitor_part.h"
#include "platform/x11/pointer.h"
#include "platform/x11/x11_screen.h"
#include "platform/x11/x_window.h"

namespace {

// The monitor the frame is on once settled, and the one it is expected on
// until then (the start's, or the one before a change of the layout).
SDL_Rect frame_monitor = {0, 0, 0, 0};
bool covers_open = false;
SDL_Rect covers_window = {0, 0, 0, 0};  // the window's place when the covers were opened
Uint64 watch_until = 0;
Uint64 next_look = 0;
Uint64 next_request = 0;
constexpr Uint64 WATCH_MS = 3000;
constexpr Uint64 LOOK_EVERY_MS = 100;
constexpr Uint64 ASK_AGAIN_AFTER_MS = 250;

// The window's place on the desktop as the X server has it: SDL reports a
// full-screen window at its monitor's origin whatever the window manager
// did. False when the server cannot be asked.
bool window_on_desktop(SDL_Window* window, SDL_Rect* place) {
    XWindowOf own;
    if (!x_window_of(window, &own)) {
        return false;
    }
    Display* display = own.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, own.window, &attributes)) {
        return false;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, own.window, attributes.root, 0, 0, &x, &y, &child);
    *place = SDL_Rect{x, y, attributes.width, attributes.height};
    return true;
}

bool covers_monitor(SDL_Window* window, const SDL_Rect& bounds) {
    SDL_Rect place;
    if (!window_on_desktop(window, &place)) {
        return true;
    }
    return place.x <= bounds.x && place.y <= bounds.y && place.x + place.w >= bounds.x + bounds.w &&
           place.y + place.h >= bounds.y + bounds.h;
}

// The window manager's full-screen state for the window: in the state
// property of a window not yet shown, which the manager reads when it is
// (there it can only be added), and as a request to the manager for one
// shown.
void ask_full_screen(SDL_Window* window, bool shown, bool full_screen) {
    XWindowOf x;
    if (!x_window_of(window, &x)) {
        return;
    }
    Display* display = x.display;
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (!shown) {
        // Beside the states SDL gave the window when it made it (above, not
        // in the task bar).
        if (full_screen) {
            XChangeProperty(display, x.window, state, XA_ATOM, 32, PropModeAppend,
                            reinterpret_cast<unsigned char*>(&full), 1);
        }
    } else {
        XEvent request;
        std::memset(&request, 0, sizeof request);
        request.xclient.type = ClientMessage;
        request.xclient.window = x.window;
        request.xclient.message_type = state;
        request.xclient.format = 32;
        request.xclient.data.l[0] = full_screen ? 1 : 0;  // add, remove
        request.xclient.data.l[1] = static_cast<long>(full);
        request.xclient.data.l[3] = 1;  // from an application
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
    }
    XFlush(display);
}

// The window out of full screen, onto those bounds, and full screen again:
// a window manager puts a full-screen window on the monitor it is on.
void move_onto(SDL_Window* window, const SDL_Rect& bounds) {
    XWindowOf x;
    if (!x_window_of(window, &x)) {
        return;
    }
    ask_full_screen(window, true, false);
    XMoveResizeWindow(x.display, x.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    ask_full_screen(window, true, true);
}

// The monitor of the layout the window covers, or -1: the one it is
// expected on where it covers that one too (a kiosk compositor gives the
// window the whole layout).
int covered_monitor(SDL_Window* window, const MonitorLayout& layout) {
    int covered = -1;
    for (int monitor = 0; monitor < monitor_count(layout); ++monitor) {
        const SDL_Rect& bounds = layout.monitors[monitor].bounds;
        if (covers_monitor(window, bounds) && (covered < 0 || SDL_RectEquals(&bounds, &frame_monitor))) {
            covered = monitor;
        }
    }
    return covered;
}

// The frame's part of the window at that place on the desktop, for the
// present: all of it, unless the compositor gave it more than the frame's
// monitor (platform/desktop/monitor_part.h).
void place_frame_in(const SDL_Rect& window) {
    LayoutRect window_rect = {window.x, window.y, window.w, window.h};
    LayoutRect monitor_rect = {frame_monitor.x, frame_monitor.y, frame_monitor.w, frame_monitor.h};
    PixelArea part = frame_part_of_window(window_rect, monitor_rect, window.w, window.h);
    SDL_Rect frame_part = {part.left, part.top, part.width, part.height};
    if (part.left == 0 && part.top == 0 && part.width == window.w && part.height == window.h) {
        frame_part = SDL_Rect{0, 0, 0, 0};
    }
    if (!SDL_RectEquals(&frame_part, &x11_screen.frame_part)) {
        x11_screen.frame_part = frame_part;
        x11_screen.clears_left = FRAMES_CLEARED_AFTER_CHANGE;
    }
}

// The frame is on this monitor of the layout: the covers go on the others
// the window does not cover.
void settle_on(const MonitorLayout& layout, int monitor) {
    const SDL_Rect& bounds = layout.monitors[monitor].bounds;
    SDL_Rect window = {0, 0, 0, 0};
    bool placed = window_on_desktop(x11_screen.native, &window);
    if (covers_open && SDL_RectEquals(&bounds, &frame_monitor) && SDL_RectEquals(&window, &covers_window)) {
        return;
    }
    frame_monitor = bounds;
    covers_window = window;
    if (placed) {
        place_frame_in(window);
    }
    close_monitor_covers();
    open_monitor_covers(layout, monitor, true, placed ? &window : nullptr);
    covers_open = true;
    pointer_monitor_changed(bounds);
}

// Looks for the window's monitor for the next seconds.
void watch_placement() {
    covers_open = false;
    Uint64 now = SDL_GetTicks64();
    watch_until = now + WATCH_MS;
    next_look = now;
    next_request = now + ASK_AGAIN_AFTER_MS;
}

}  // namespace

bool x_server_is_xwayland(SDL_Window* window) {
    XWindowOf x;
    if (x_window_of(window, &x)) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (XQueryExtension(x.display, "XWAYLAND", &opcode, &event, &error)) {
            return true;
        }
        // The atom exists once the server has named the property; no X
        // server but Xwayland does.
        if (XInternAtom(x.display, "RANDR Emulation", True) != None) {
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

void start_full_screen_under_xwayland(const SDL_Rect& monitor) {
    SDL_SetWindowResizable(x11_screen.native, SDL_TRUE);
    ask_full_screen(x11_screen.native, (SDL_GetWindowFlags(x11_screen.native) & SDL_WINDOW_SHOWN) != 0, true);
    frame_monitor = monitor;
    watch_placement();
}

void follow_placement_under_xwayland() {
    watch_placement();
}

// The compositor may move the window onto another monitor after the saver
// settled (late, on a loaded machine, or once asked again below): the frame
// and the covers follow it there.
void window_changed_under_xwayland() {
    SDL_Rect window;
    if (!covers_open || x11_screen.native == nullptr || !window_on_desktop(x11_screen.native, &window)) {
        return;
    }
    MonitorLayout layout;
    read_monitor_layout(&layout);
    int placed = layout.monitors.empty() ? -1 : covered_monitor(x11_screen.native, layout);
    if (placed >= 0 && !SDL_RectEquals(&layout.monitors[placed].bounds, &frame_monitor)) {
        settle_on(layout, placed);
        return;
    }
    place_frame_in(window);
}

void keep_full_screen_under_xwayland() {
    if (watch_until == 0 || x11_screen.native == nullptr || !window_is_alive(desktop_saver_window())) {
        return;
    }
    Uint64 now = SDL_GetTicks64();
    if (now < next_look) {
        return;
    }
    next_look = now + LOOK_EVERY_MS;
    MonitorLayout layout;
    read_monitor_layout(&layout);
    if (layout.monitors.empty()) {
        return;
    }
    int placed = covered_monitor(x11_screen.native, layout);
    if (placed >= 0) {
        settle_on(layout, placed);
    } else if (now >= next_request) {
        // Asking again for a state the manager believes set is no request at all.
        ask_full_screen(x11_screen.native, true, false);
        ask_full_screen(x11_screen.native, true, true);
        next_request = now + ASK_AGAIN_AFTER_MS;
    }
    if (now >= watch_until) {
        if (!covers_open) {
            // Where it was expected, or the first monitor where that one went.
            int expected = 0;
            for (int monitor = 0; monitor < monitor_count(layout); ++monitor) {
                if (SDL_RectEquals(&layout.monitors[monitor].bounds, &frame_monitor)) {
                    expected = monitor;
                }
            }
            // A compositor that takes a full-screen window off a monitor
            // that goes may leave it on none: the window is put on the
            // expected monitor and asked full screen there, and the frame
            // follows wherever it then lands.
            if (placed < 0) {
                move_onto(x11_screen.native, layout.monitors[expected].bounds);
            }
            settle_on(layout, expected);
        }
        watch_until = 0;
    }
}
