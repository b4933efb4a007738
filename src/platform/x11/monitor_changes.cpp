// Monitors that come, go and change while the stand-alone saver runs. The
// covers follow every monitor; the saver's window follows its own monitor
// (the frame refits when that monitor changes its mode or place) and moves
// to the monitor under the pointer when its own goes away.
//
// Under Xwayland the compositor places the saver's window, full screen, on
// an output of its choice: there a change is handed to xwayland.cpp, which
// finds where the window is now and covers the other monitors again.
//
// A change moves the pointer without the user: the X server keeps it on a
// monitor, and the window moves or grows under it. Those moves must not end
// the saver, so after every change the pointer is put at the frame's centre
// again, as at the start, and the moves until it is there are dropped
// (input.cpp). The layout is looked at a few times a second, and the
// pointer's move may come before that look: a move that would end the
// saver first asks the server whether the layout changed.
#include "platform/x11/pointer.h"
#include "platform/x11/x11_screen.h"

namespace {

bool following = false;
Uint64 next_look = 0;
constexpr Uint64 LOOK_EVERY_MS = 250;
MonitorLayout followed;
unsigned long saver_monitor = 0;

void refit_saver_window(const SDL_Rect& bounds) {
    SDL_SetWindowPosition(x11_screen.native, bounds.x, bounds.y);
    SDL_SetWindowSize(x11_screen.native, bounds.w, bounds.h);
}

}  // namespace

bool start_monitors(SDL_Rect* saver_bounds) {
    read_monitor_layout(&followed);
    int monitor = monitor_at(followed, pointer_on_desktop());
    if (monitor < 0) {
        return true;
    }
    saver_monitor = followed.monitors[monitor].name;
    *saver_bounds = followed.monitors[monitor].bounds;
    return false;
}

void cover_other_monitors() {
    close_monitor_covers();
    open_monitor_covers(followed, monitor_named(followed, saver_monitor), x11_screen.xwayland, nullptr);
}

void start_following_monitors() {
    following = true;
    next_look = SDL_GetTicks64() + LOOK_EVERY_MS;
    // The server's names for the monitors SDL saw: where both see the same
    // rectangles, nothing has changed.
    MonitorLayout now;
    read_monitor_layout(&now);
    bool same_places = now.monitors.size() == followed.monitors.size();
    for (int i = 0; same_places && i < monitor_count(now); ++i) {
        same_places = SDL_RectEquals(&now.monitors[i].bounds, &followed.monitors[i].bounds);
    }
    if (same_places) {
        saver_monitor = now.monitors[monitor_named(followed, saver_monitor)].name;
        followed = now;
    }
}

bool follow_monitors() {
    if (!following || x11_screen.native == nullptr) {
        return false;
    }
    MonitorLayout now;
    read_monitor_layout(&now);
    if (now.monitors.empty() || same_monitor_layout(now, followed)) {
        return false;
    }
    if (x11_screen.xwayland) {
        // The compositor moves the window, and Xwayland's resting pointer
        // jumps with it: the moves until it rests again are not the user's.
        followed = now;
        pointer_frame_may_move();
        follow_placement_under_xwayland();
        x11_screen.clears_left = FRAMES_CLEARED_AFTER_CHANGE;
        return true;
    }
    int monitor = monitor_named(now, saver_monitor);
    if (monitor < 0) {
        monitor = monitor_at(now, pointer_on_desktop());
        saver_monitor = now.monitors[monitor].name;
    }
    SDL_Rect window = {0, 0, 0, 0};
    SDL_GetWindowPosition(x11_screen.native, &window.x, &window.y);
    SDL_GetWindowSize(x11_screen.native, &window.w, &window.h);
    if (!SDL_RectEquals(&window, &now.monitors[monitor].bounds)) {
        refit_saver_window(now.monitors[monitor].bounds);
    }
    followed = now;
    cover_other_monitors();
    SDL_RaiseWindow(x11_screen.native);
    x11_screen.clears_left = FRAMES_CLEARED_AFTER_CHANGE;
    restart_pointer_centring(now.monitors[monitor].bounds);
    return true;
}

void keep_following_monitors() {
    Uint64 now = SDL_GetTicks64();
    if (following && now >= next_look) {
        next_look = now + LOOK_EVERY_MS;
        follow_monitors();
    }
}

void stop_following_monitors() {
    following = false;
}
