// DirectDraw over SDL2: the emulated 512 x 384 screen.
//
// The "mode change" turns the saver window into a borderless SDL window over
// the whole monitor under the pointer (with or without a window manager) and
// shows the 512 x 384 frame in it, by default at the largest scale that keeps
// its 4:3 shape with every frame pixel the same size, black bars around
// (present.cpp). The primary surface's memory is the flat frame memory of
// frame_surface.h (pitch 2048 or 1536 bytes); each unlock after the
// start-up's probe hands it to the present: through a streaming texture of
// the same byte layout (XRGB8888 for B, G, R, 0 and BGR24 for B, G, R) on an
// accelerated renderer, straight into the window surface by our own scalers
// on the software one (X without direct rendering, as under Xvfb).
//
// The other monitors get black covers (monitor_covers.cpp) for the run, the
// window and the covers follow the monitors as they change
// (monitor_changes.cpp), and the pointer the start put at the centre goes
// back at the end. When a screen-saver host names its window in
// XSCREENSAVER_WINDOW, that window takes the place of the saver's own
// (host_window.cpp) and everything else stays the same: the frame, its
// scaling and the pacing.
//
// Layer settings (environment):
//   ASHFLY_REFUSE_32BPP=1   refuses the 32-bit mode, so the saver's fallback
//                           to 24 bits runs for real (the capturing screen
//                           honours the same).
//   ASHFLY_SDL_RENDERER=software|accelerated
//                           overrides the renderer choice, for measuring.
//   ASHFLY_SDL_SCALER=sharp|nearest|integer|sdl
//                           the scaler (scalers.h): sharp (the default) makes
//                           every frame pixel the same size, blending only
//                           its edge; nearest is the plain stretch to 4:3;
//                           integer the largest whole factor, black around.
//                           sdl, for measuring: nearest through the texture
//                           and SDL's own stretch on the software renderer
//                           too.
//   ASHFLY_SDL_TIMING=N     prints timing figures after N presents
//                           (desktop/timing.cpp).
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/win32/frame_memory.h"
#include "platform/desktop/close_signals.h"
#include "platform/x11/cursor.h"
#include "platform/x11/pointer.h"
#include "platform/x11/x11_screen.h"

SdlScreen sdl_screen;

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
    SDL_SetRenderDrawColor(sdl_screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl_screen.renderer);
    SDL_RenderPresent(sdl_screen.renderer);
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
        sdl_screen.native = open_host_window();
        sdl_screen.in_host_window = sdl_screen.native != nullptr;
    } else {
        sdl_screen.native = open_full_screen_window(&monitor_bounds);
    }
    if (sdl_screen.native == nullptr) {
        return true;
    }
    int monitor = SDL_max(SDL_GetWindowDisplayIndex(sdl_screen.native), 0);
    sdl_screen.xwayland = x_server_is_xwayland(sdl_screen.native);
    // The other monitors are covered before the saver's window is shown, so
    // that it gets the focus; under Xwayland once the compositor has put it
    // on a monitor of its choice (xwayland.cpp).
    if (sdl_screen.xwayland && !sdl_screen.in_host_window) {
        start_full_screen_under_xwayland(monitor);
    } else if (!sdl_screen.in_host_window) {
        cover_other_monitors();
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    sdl_screen.renderer = make_renderer(sdl_screen.native);
    sdl_screen.clears_left = FRAMES_CLEARED_AFTER_CHANGE;
    if (sdl_screen.renderer == nullptr) {
        report_display_failure("no renderer", SDL_GetError());
        return true;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdl_screen.renderer, &info);
    int reported_rate = reported_refresh_rate(monitor);
    sdl_screen.refresh_rate = reported_rate > 0 ? reported_rate : 60;
    // A vsynced present on a monitor that reports its rate paces the loop
    // itself; elsewhere (Xvfb reports 0 Hz) the refresh clock does.
    sdl_screen.software_renderer = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    sdl_screen.renderer_name = info.name;
    sdl_screen.presents_wait =
        (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0 && reported_rate > 0;
    SDL_RenderSetLogicalSize(sdl_screen.renderer, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!sdl_screen.in_host_window) {
        apply_cursor_visibility();
        SDL_ShowWindow(sdl_screen.native);
        SDL_RaiseWindow(sdl_screen.native);
    }
    show_frame_area_black();
    start_refresh_clock(sdl_screen.refresh_rate);
    if (!sdl_screen.in_host_window) {
        start_pointer_centring(monitor_bounds);
        start_following_monitors();
    }
    return false;
}

bool make_texture(int bits_per_pixel) {
    if (sdl_screen.texture != nullptr) {
        SDL_DestroyTexture(sdl_screen.texture);
    }
    Uint32 format = bits_per_pixel == 32 ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_BGR24;
    sdl_screen.texture =
        SDL_CreateTexture(sdl_screen.renderer, format, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (sdl_screen.texture == nullptr) {
        report_display_failure("no frame texture", SDL_GetError());
        return true;
    }
    return false;
}

void close_native_window() {
    drop_present_state();
    if (sdl_screen.texture != nullptr) {
        SDL_DestroyTexture(sdl_screen.texture);
    }
    if (sdl_screen.renderer != nullptr) {
        SDL_DestroyRenderer(sdl_screen.renderer);
    }
    if (sdl_screen.native != nullptr) {
        SDL_DestroyWindow(sdl_screen.native);
    }
    if (sdl_screen.in_host_window) {
        close_host_window();
    }
    stop_following_monitors();
    close_monitor_covers();
    restore_pointer();
    sdl_screen.texture = nullptr;
    sdl_screen.renderer = nullptr;
    sdl_screen.native = nullptr;
}

// A closed saver window takes the screen with it at once; the DirectDraw
// object's release then has only the video to stop. A host's window stays
// as the host left it.
void saver_window_destroyed(HWND) {
    if (sdl_screen.native != nullptr && !sdl_screen.in_host_window) {
        SDL_HideWindow(sdl_screen.native);
    }
    stop_following_monitors();
    close_monitor_covers();
}

struct SdlSurface final : DesktopSurface {
    SdlSurface() : DesktopSurface(report_display_failure) {}

    HRESULT Unlock(LPVOID surface_memory) override {
        FrameUnlock unlocked = frame_memory_unlock(&frame, surface_memory);
        if (unlocked != FRAME_UNLOCK_FRAME) {
            return unlocked == FRAME_UNLOCK_REFUSED ? DDERR_INVALIDPARAMS : DD_OK;
        }
        if (sdl_screen.texture == nullptr || frame.bits_per_pixel != sdl_screen.bits_per_pixel ||
            (sdl_screen.in_host_window && host_window_gone(nullptr))) {
            return DD_OK;
        }
        timing_begins(TIMING_PRESENT);
        present_frame(frame.memory, static_cast<int>(frame.pitch), frame.bits_per_pixel);
        note_present_returned();
        timing_ends(TIMING_PRESENT);
        timing_presented(sdl_screen.renderer_name);
        return DD_OK;
    }
};

struct SdlDirectDraw final : IDirectDraw {
    ULONG references = 1;
    bool exclusive = false;

    HRESULT QueryInterface(REFIID, void** object) override { return no_other_interface(object); }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) {
            close_native_window();
            SDL_ShowCursor(SDL_ENABLE);
            timing_released();
            stop_close_signals();
            // Nothing else in the program uses SDL: all of it goes, its D-Bus
            // connection included, so that nothing of it outlives the display.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_Quit();
            sdl_screen = SdlScreen{};
            delete this;
        }
        return left;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        HRESULT checked = desktop_cooperative_level_check(window, flags, report_display_failure);
        if (checked != DD_OK) {
            return checked;
        }
        sdl_screen.window = window;
        window_set_destroy_hook(window, saver_window_destroyed);
        exclusive = true;
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) override {
        HRESULT checked =
            desktop_display_mode_check(width, height, bits, exclusive, sdl_screen.window, report_display_failure);
        if (checked != DD_OK) {
            return checked;
        }
        // The 24-bit mode asked after a 32-bit one whose window could not be
        // made would only fail again, and say so twice.
        if (sdl_screen.native_failed) {
            return DDERR_GENERIC;
        }
        if (sdl_screen.native == nullptr && open_native_window()) {
            sdl_screen.native_failed = true;
            return DDERR_GENERIC;
        }
        if (make_texture(static_cast<int>(bits))) {
            return DDERR_GENERIC;
        }
        sdl_screen.bits_per_pixel = static_cast<int>(bits);
        return DD_OK;
    }

    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE FAR* surface, IUnknown FAR*) override {
        HRESULT checked = desktop_surface_check(desc, surface, sdl_screen.bits_per_pixel, report_display_failure);
        if (checked != DD_OK) {
            return checked;
        }
        SdlSurface* made = new SdlSurface;
        if (frame_memory_make(&made->frame, sdl_screen.bits_per_pixel)) {
            delete made;
            report_display_failure("no primary surface", "out of memory");
            return DDERR_OUTOFMEMORY;
        }
        *surface = made;
        return DD_OK;
    }

    HRESULT WaitForVerticalBlank(DWORD flags, HANDLE) override {
        if (flags != DDWAITVB_BLOCKBEGIN) {
            return DDERR_INVALIDPARAMS;
        }
        // A vsynced present waits for the refresh itself, right after this.
        if (!sdl_screen.presents_wait) {
            timing_begins(TIMING_WAIT);
            wait_refresh_tick();
            timing_ends(TIMING_WAIT);
        }
        return DD_OK;
    }
};

// The X screen is the last one tried: without DISPLAY there is nothing left
// to show on, and the line says which of the two screens was missing.
const char* nothing_to_show_on() {
    const char* x_display = std::getenv("DISPLAY");
    if (x_display != nullptr && x_display[0] != '\0') {
        return nullptr;
    }
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    if (wayland_display == nullptr || wayland_display[0] == '\0') {
        return "neither WAYLAND_DISPLAY nor DISPLAY is set";
    }
    return "DISPLAY is not set, and the compositor WAYLAND_DISPLAY names does not answer or lacks what the "
           "Wayland screen needs";
}

}  // namespace

void report_display_failure(const char* what, const char* reason) {
    std::fprintf(stderr, "ashfly: cannot start the display: %s: %s\n", what, reason);
}

namespace {

HRESULT direct_draw_create(LPDIRECTDRAW FAR* direct_draw) {
    if (sdl_screen.video_started) {
        report_display_failure("DirectDraw", "the display is already in use");
        return DDERR_GENERIC;
    }
    timing_started();
    // Our own handlers turn the three signals into a close request; SDL's
    // would cover only two. The desktop's screen saver and locker keep
    // working, and the compositor is not bypassed (no flicker under KWin).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    const char* no_screen = nothing_to_show_on();
    if (no_screen != nullptr) {
        std::fprintf(stderr, "ashfly: cannot open the display: %s\n", no_screen);
        return DDERR_NODIRECTDRAWHW;
    }
    // X whatever SDL_VIDEODRIVER says: SDL's Wayland driver crashes inside
    // its start-up on some compositors (SDL 2.26 under a headless weston),
    // and the other drivers show no desktop.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // SDL's own words ("x11 not available") name neither the display
        // nor what went wrong with it.
        std::fprintf(stderr,
                     "ashfly: cannot open the display %s (DISPLAY): no X server there, or it refused the "
                     "connection (SDL: %s)\n",
                     std::getenv("DISPLAY"), SDL_GetError());
        return DDERR_NODIRECTDRAWHW;
    }
    sdl_screen = SdlScreen{};
    sdl_screen.video_started = true;
    // X's own events too: a key press SDL has no scancode for is seen only
    // there (input.cpp), and the host's window says there when it is gone.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    start_close_signals();
    *direct_draw = new SdlDirectDraw;
    return DD_OK;
}

}  // namespace

const DesktopScreen SDL_SCREEN = {direct_draw_create, sdl_pump_messages, sdl_cursor_changed};
