// The X screen: the saver's own window over SDL2 (or a screen-saver
// host's), the table the shared DirectDraw object drives (desktop_screen.h).
//
// The first mode set turns the saver window into a borderless SDL window
// over the whole monitor under the pointer (with or without a window
// manager) and shows the 512 x 384 frame in it, by default at the largest
// scale that keeps its 4:3 shape with every frame pixel the same size, black
// bars around (present.cpp): through a streaming texture of the frame's byte
// layout (XRGB8888 for B, G, R, 0 and BGR24 for B, G, R) on an accelerated
// renderer, straight into the window surface by our own scalers on the
// software one (X without direct rendering, as under Xvfb).
//
// The other monitors get black covers (monitor_covers.cpp) for the run, the
// window and the covers follow the monitors as they change
// (monitor_changes.cpp), and the pointer the start put at the centre goes
// back at the end. When a screen-saver host names its window in
// XSCREENSAVER_WINDOW, that window takes the place of the saver's own
// (host_window.cpp) and everything else stays the same: the frame, its
// scaling and the pacing. Its settings (the scaler, the renderer, the timing
// figures) are desktop/settings.h's.
#include <cstdio>
#include <cstdlib>

#include "platform/desktop/close_signals.h"
#include "platform/x11/cursor.h"
#include "platform/x11/pointer.h"
#include "platform/x11/x11_screen.h"

X11Screen x11_screen;

namespace {

// 0 when the monitor reports no rate, as Xvfb does.
int reported_refresh_rate(int monitor) {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(monitor, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 0;
}

void show_frame_area_black() {
    SDL_SetRenderDrawColor(x11_screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(x11_screen.renderer);
    SDL_RenderPresent(x11_screen.renderer);
}

// The saver's own window over the whole monitor under the pointer, not yet
// shown.
SDL_Window* open_full_screen_window(SDL_Rect* bounds) {
    if (start_monitors(bounds)) {
        report_display_failure("no monitor", "the X server reports none");
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN;
    SDL_Window* native = SDL_CreateWindow("ashfly", bounds->x, bounds->y, bounds->w, bounds->h, flags);
    if (native == nullptr) {
        report_display_failure("no full-screen window", SDL_GetError());
    }
    return native;
}

// The native window, renderer and refresh clock, made at the first mode set.
// A host's window is shown in as it is: not shown, raised or focused, its
// cursor and the pointer left alone.
bool open_native_window() {
    SDL_Rect monitor_bounds = {0, 0, 0, 0};
    if (host_window_requested()) {
        x11_screen.native = open_host_window();
        x11_screen.in_host_window = x11_screen.native != nullptr;
    } else {
        x11_screen.native = open_full_screen_window(&monitor_bounds);
    }
    if (x11_screen.native == nullptr) {
        return true;
    }
    int monitor = SDL_max(SDL_GetWindowDisplayIndex(x11_screen.native), 0);
    x11_screen.xwayland = x_server_is_xwayland(x11_screen.native);
    // The other monitors are covered before the saver's window is shown, so
    // that it gets the focus; under Xwayland once the compositor has put it
    // on a monitor of its choice (xwayland.cpp).
    if (x11_screen.xwayland && !x11_screen.in_host_window) {
        start_full_screen_under_xwayland(monitor_bounds);
    } else if (!x11_screen.in_host_window) {
        cover_other_monitors();
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    x11_screen.renderer = make_renderer(x11_screen.native);
    x11_screen.clears_left = FRAMES_CLEARED_AFTER_CHANGE;
    if (x11_screen.renderer == nullptr) {
        report_display_failure("no renderer", SDL_GetError());
        return true;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(x11_screen.renderer, &info);
    int reported_rate = reported_refresh_rate(monitor);
    x11_screen.refresh_rate = reported_rate > 0 ? reported_rate : 60;
    // A vsynced present on a monitor that reports its rate paces the loop
    // itself; elsewhere (Xvfb reports 0 Hz) the refresh clock does.
    x11_screen.software_renderer = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    x11_screen.renderer_name = info.name;
    x11_screen.presents_wait =
        (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0 && reported_rate > 0;
    SDL_RenderSetLogicalSize(x11_screen.renderer, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!x11_screen.in_host_window) {
        apply_cursor_visibility();
        SDL_ShowWindow(x11_screen.native);
        SDL_RaiseWindow(x11_screen.native);
    }
    show_frame_area_black();
    start_refresh_clock(x11_screen.refresh_rate);
    if (!x11_screen.in_host_window) {
        start_pointer_centring(monitor_bounds);
        start_following_monitors();
    }
    return false;
}

bool make_texture(int bits_per_pixel) {
    if (x11_screen.texture != nullptr) {
        SDL_DestroyTexture(x11_screen.texture);
    }
    Uint32 format = bits_per_pixel == 32 ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_BGR24;
    x11_screen.texture =
        SDL_CreateTexture(x11_screen.renderer, format, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (x11_screen.texture == nullptr) {
        report_display_failure("no frame texture", SDL_GetError());
        return true;
    }
    return false;
}

void close_native_window() {
    drop_present_state();
    if (x11_screen.texture != nullptr) {
        SDL_DestroyTexture(x11_screen.texture);
    }
    if (x11_screen.renderer != nullptr) {
        SDL_DestroyRenderer(x11_screen.renderer);
    }
    if (x11_screen.native != nullptr) {
        SDL_DestroyWindow(x11_screen.native);
    }
    if (x11_screen.in_host_window) {
        close_host_window();
    }
    stop_following_monitors();
    close_monitor_covers();
    restore_pointer();
    x11_screen.texture = nullptr;
    x11_screen.renderer = nullptr;
    x11_screen.native = nullptr;
}

// A closed saver window takes the windows with it at once; the release then
// has only the video to stop. A host's window stays as the host left it.
void window_destroyed() {
    if (x11_screen.native != nullptr && !x11_screen.in_host_window) {
        SDL_HideWindow(x11_screen.native);
    }
    stop_following_monitors();
    close_monitor_covers();
}

bool set_depth(int bits_per_pixel) {
    return make_texture(bits_per_pixel);
}

bool present(const FrameMemory& frame) {
    if (x11_screen.texture == nullptr || (x11_screen.in_host_window && host_window_gone(nullptr))) {
        return true;
    }
    present_frame(frame.pixels, static_cast<int>(frame.pitch), frame.bits_per_pixel);
    note_present_returned();
    return false;
}

const char* renderer_name() {
    return x11_screen.renderer_name;
}

// A vsynced present waits for the refresh itself, right after this.
void wait_for_refresh() {
    if (!x11_screen.presents_wait) {
        wait_refresh_tick();
    }
}

bool connect() {
    // Our own handlers turn the three signals into a close request; SDL's
    // would cover only two. The desktop's screen saver and locker keep
    // working, and the compositor is not bypassed (no flicker under KWin).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // X whatever SDL_VIDEODRIVER says: SDL's Wayland driver crashes inside
    // its start-up on some compositors (SDL 2.26 under a headless weston),
    // and the other drivers show no desktop.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // The X server's connection waits as long as the server is silent, and
    // nothing can cut it short: a close signal during it ends the process.
    start_unbounded_step();
    bool failed = SDL_InitSubSystem(SDL_INIT_VIDEO) != 0;
    end_unbounded_step();
    if (failed) {
        // SDL's own words ("x11 not available") name neither the display
        // nor what went wrong with it.
        std::fprintf(stderr,
                     "ashfly: cannot open the display %s (DISPLAY): no X server there, or it refused the "
                     "connection (SDL: %s)\n",
                     std::getenv("DISPLAY"), SDL_GetError());
        return true;
    }
    x11_screen = X11Screen{};
    // X's own events too: a key press SDL has no scancode for is seen only
    // there (event_pump.cpp), and the host's window says there when it is gone.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return false;
}

void disconnect() {
    close_native_window();
    SDL_ShowCursor(SDL_ENABLE);
    // Nothing else in the program uses SDL: all of it goes, its D-Bus
    // connection included, so that nothing of it outlives the display.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    x11_screen = X11Screen{};
}

}  // namespace

const DesktopScreen X11_SCREEN = {connect,          open_native_window, set_depth,       present,
                                  renderer_name,    wait_for_refresh,   x11_pump_events, x11_cursor_changed,
                                  window_destroyed, disconnect};
