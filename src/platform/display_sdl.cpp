// DirectDraw over SDL2: the emulated 512 x 384 display.
//
// The "mode change" turns the saver window into a borderless SDL window over
// the whole monitor under the pointer (with or without a window manager) and
// shows the 512 x 384 frame in it at the largest scale that keeps its 4:3
// shape, nearest-neighbour, with black bars. The primary surface's memory is a
// flat buffer owned here, rows back to back (pitch 2048 or 1536 bytes); each
// unlock after the start-up's probe hands it to the screen through a streaming
// texture of the same byte layout: XRGB8888 for B, G, R, 0 and BGR24 for
// B, G, R. The one exception is the software renderer at 32 bits (X without
// direct rendering, as under Xvfb): there SDL's own stretch of the texture
// costs 1.4 ms a frame at 1920 x 1080, more than the whole animation, so the
// frame is scaled straight into the window surface row by row instead
// (scale_sdl.cpp), the same pixels in the same place for 0.7 ms less.
//
// Layer settings (environment):
//   ASHFLY_REFUSE_32BPP=1   refuses the 32-bit mode, so the saver's fallback
//                           to 24 bits runs for real (the capturing screen
//                           honours the same).
//   ASHFLY_SDL_RENDERER=software|accelerated
//                           overrides the renderer choice, for measuring.
//   ASHFLY_SDL_SCALER=sdl   with the software renderer at 32 bits, shows the
//                           frame through the texture and SDL's stretch, as
//                           on every other path, instead of the row scaler;
//                           for measuring.
//   ASHFLY_SDL_TIMING=N     prints timing figures after N presents
//                           (timing_sdl.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/screen_sdl.h"

SdlScreen sdl_screen;

namespace {

constexpr int MODE_WIDTH = 512;
constexpr int MODE_HEIGHT = 384;
constexpr DWORD WINDOWS_SURFACE_DESC_SIZE = 108;  // the saver's dwSize, as on 32-bit Windows
constexpr DWORD DDPF_RGB_FLAG = 0x40;
constexpr DWORD DESC_FRAME_FIELDS = DDSD_CAPS | 0x2 | 0x4 | 0x8 | 0x1000;  // caps, height, width, pitch, format

bool desc_size_ok(const DDSURFACEDESC* desc) {
    return desc->dwSize == WINDOWS_SURFACE_DESC_SIZE || desc->dwSize == sizeof(DDSURFACEDESC);
}

// The monitor under the pointer, so the saver covers the screen in use.
int display_under_pointer() {
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_Point pointer = {x, y};
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds)) {
            return display;
        }
    }
    return 0;
}

// 0 when the monitor reports no rate, as Xvfb does.
int reported_refresh_rate(int display) {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 0;
}

void show_frame_area_black() {
    SDL_SetRenderDrawColor(sdl_screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl_screen.renderer);
    SDL_RenderPresent(sdl_screen.renderer);
}

// The native window, renderer and refresh clock, made at the first mode set.
bool open_native_window() {
    int display = display_under_pointer();
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
        report_display_failure("no monitor", SDL_GetError());
        return true;
    }
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN;
    sdl_screen.native = SDL_CreateWindow("ashfly", bounds.x, bounds.y, bounds.w, bounds.h, flags);
    if (sdl_screen.native == nullptr) {
        report_display_failure("no full-screen window", SDL_GetError());
        return true;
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
    int reported_rate = reported_refresh_rate(display);
    sdl_screen.refresh_rate = reported_rate > 0 ? reported_rate : 60;
    // A vsynced present on a monitor that reports its rate paces the loop
    // itself; elsewhere (Xvfb reports 0 Hz) the refresh clock does.
    sdl_screen.software_renderer = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    sdl_screen.rows_scaler = sdl_screen.software_renderer && !environment_is("ASHFLY_SDL_SCALER", "sdl");
    sdl_screen.presents_wait = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                               (info.flags & SDL_RENDERER_SOFTWARE) == 0 && reported_rate > 0;
    SDL_RenderSetLogicalSize(sdl_screen.renderer, MODE_WIDTH, MODE_HEIGHT);
    apply_cursor_visibility();
    SDL_ShowWindow(sdl_screen.native);
    SDL_RaiseWindow(sdl_screen.native);
    show_frame_area_black();
    start_refresh_clock(sdl_screen.refresh_rate);
    start_pointer_centring();
    return false;
}

bool make_texture(int bits_per_pixel) {
    if (sdl_screen.texture != nullptr) {
        SDL_DestroyTexture(sdl_screen.texture);
    }
    Uint32 format = bits_per_pixel == 32 ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_BGR24;
    sdl_screen.texture =
        SDL_CreateTexture(sdl_screen.renderer, format, SDL_TEXTUREACCESS_STREAMING, MODE_WIDTH, MODE_HEIGHT);
    if (sdl_screen.texture == nullptr) {
        report_display_failure("no frame texture", SDL_GetError());
        return true;
    }
    return false;
}

void close_native_window() {
    if (sdl_screen.texture != nullptr) {
        SDL_DestroyTexture(sdl_screen.texture);
    }
    if (sdl_screen.renderer != nullptr) {
        SDL_DestroyRenderer(sdl_screen.renderer);
    }
    if (sdl_screen.native != nullptr) {
        SDL_DestroyWindow(sdl_screen.native);
    }
    sdl_screen.texture = nullptr;
    sdl_screen.renderer = nullptr;
    sdl_screen.native = nullptr;
}

// A closed saver window takes the screen with it at once; the DirectDraw
// object's release then has only the video to stop.
void saver_window_destroyed(HWND) {
    if (sdl_screen.native != nullptr) {
        SDL_HideWindow(sdl_screen.native);
    }
}

struct SdlSurface final : IDirectDrawSurface {
    ULONG references = 1;
    int bits_per_pixel = 0;
    unsigned char* memory = nullptr;  // 384 rows of 512 pixels, no gap
    bool locked = false;
    bool probed = false;  // the first unlock is the start-up's probe, not a frame

    LONG pitch() const { return MODE_WIDTH * (bits_per_pixel / 8); }

    HRESULT QueryInterface(REFIID, void** object) override {
        if (object) {
            *object = nullptr;
        }
        return DDERR_GENERIC;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) {
            std::free(memory);
            delete this;
        }
        return left;
    }

    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE) override {
        if (rect != nullptr || desc == nullptr || !desc_size_ok(desc) || locked) {
            if (!probed) {
                report_display_failure("the frame memory cannot be locked", "the lock's arguments are not offered");
            }
            return DDERR_INVALIDPARAMS;
        }
        locked = true;
        desc->dwFlags = DESC_FRAME_FIELDS;
        desc->dwHeight = MODE_HEIGHT;
        desc->dwWidth = MODE_WIDTH;
        desc->lPitch = pitch();
        desc->lpSurface = memory;
        desc->ddpfPixelFormat = DDPIXELFORMAT{};
        desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        desc->ddpfPixelFormat.dwFlags = DDPF_RGB_FLAG;
        desc->ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(bits_per_pixel);
        desc->ddpfPixelFormat.dwRBitMask = 0xFF0000;
        desc->ddpfPixelFormat.dwGBitMask = 0x00FF00;
        desc->ddpfPixelFormat.dwBBitMask = 0x0000FF;
        desc->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        return DD_OK;
    }

    HRESULT Unlock(LPVOID surface_memory) override {
        if (!locked || (surface_memory != nullptr && surface_memory != memory)) {
            return DDERR_INVALIDPARAMS;
        }
        locked = false;
        if (!probed) {
            probed = true;
            return DD_OK;
        }
        if (sdl_screen.texture == nullptr || bits_per_pixel != sdl_screen.bits_per_pixel) {
            return DD_OK;
        }
        timing_begins(TIMING_PRESENT);
        if (sdl_screen.rows_scaler && bits_per_pixel == 32 && !scale_frame_into_window(memory)) {
            SDL_RenderPresent(sdl_screen.renderer);
            note_present_returned();
            timing_ends(TIMING_PRESENT);
            timing_presented();
            return DD_OK;
        }
        SDL_UpdateTexture(sdl_screen.texture, nullptr, memory, pitch());
        if (!sdl_screen.software_renderer || sdl_screen.clears_left > 0) {
            SDL_RenderClear(sdl_screen.renderer);
            --sdl_screen.clears_left;
        }
        SDL_RenderCopy(sdl_screen.renderer, sdl_screen.texture, nullptr, nullptr);
        SDL_RenderPresent(sdl_screen.renderer);
        note_present_returned();
        timing_ends(TIMING_PRESENT);
        timing_presented();
        return DD_OK;
    }
};

struct SdlDirectDraw final : IDirectDraw {
    ULONG references = 1;
    bool exclusive = false;

    HRESULT QueryInterface(REFIID, void** object) override {
        if (object) {
            *object = nullptr;
        }
        return DDERR_GENERIC;
    }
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
        if (!window_is_alive(window)) {
            report_display_failure("exclusive full-screen mode refused", "the saver window does not exist");
            return DDERR_INVALIDPARAMS;
        }
        if ((flags & (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) != (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) {
            report_display_failure("exclusive full-screen mode refused", "only exclusive full-screen mode is offered");
            return DDERR_INVALIDPARAMS;
        }
        sdl_screen.window = window;
        window_set_destroy_hook(window, saver_window_destroyed);
        exclusive = true;
        return DD_OK;
    }

    // 512 x 384 at 32 bits, unless ASHFLY_REFUSE_32BPP=1, or at 24. A
    // refused 32-bit mode is the saver's cue to try 24 and is not reported.
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) override {
        bool size_ok = width == MODE_WIDTH && height == MODE_HEIGHT;
        bool refuse_32 = environment_is("ASHFLY_REFUSE_32BPP", "1");
        if (!size_ok || !(bits == 24 || (bits == 32 && !refuse_32))) {
            if (!(size_ok && bits == 32)) {
                char what[80];
                std::snprintf(what, sizeof what, "%u x %u at %u bits per pixel", static_cast<unsigned>(width),
                              static_cast<unsigned>(height), static_cast<unsigned>(bits));
                report_display_failure(what, "not offered");
            }
            return DDERR_UNSUPPORTEDMODE;
        }
        if (!exclusive || !window_is_alive(sdl_screen.window)) {
            report_display_failure("the display mode", "needs exclusive full-screen mode first");
            return DDERR_NOEXCLUSIVEMODE;
        }
        if (sdl_screen.native == nullptr && open_native_window()) {
            return DDERR_GENERIC;
        }
        if (make_texture(static_cast<int>(bits))) {
            return DDERR_GENERIC;
        }
        sdl_screen.bits_per_pixel = static_cast<int>(bits);
        return DD_OK;
    }

    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE FAR* surface, IUnknown FAR*) override {
        if (surface == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        *surface = nullptr;
        if (desc == nullptr || !desc_size_ok(desc) || !(desc->dwFlags & DDSD_CAPS) ||
            !(desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) || sdl_screen.bits_per_pixel == 0) {
            report_display_failure("no primary surface", "only the primary surface of a set mode is offered");
            return DDERR_INVALIDPARAMS;
        }
        SdlSurface* made = new SdlSurface;
        made->bits_per_pixel = sdl_screen.bits_per_pixel;
        made->memory = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(made->pitch()) * MODE_HEIGHT, 1));
        if (made->memory == nullptr) {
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

// Without DISPLAY or WAYLAND_DISPLAY there is no desktop to show on; asking
// SDL anyway would only print the Wayland library's complaints.
const char* nothing_to_show_on() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
        return nullptr;
    }
    const char* x_display = std::getenv("DISPLAY");
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    if ((x_display == nullptr || x_display[0] == '\0') && (wayland_display == nullptr || wayland_display[0] == '\0')) {
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    return nullptr;
}

}  // namespace

void report_display_failure(const char* what, const char* reason) {
    std::fprintf(stderr, "ashfly: cannot start the display: %s: %s\n", what, reason);
}

HRESULT WINAPI DirectDrawCreate(GUID FAR*, LPDIRECTDRAW FAR* direct_draw, IUnknown FAR*) {
    if (direct_draw == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    *direct_draw = nullptr;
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
    // Only X is there to try when no Wayland display is named; trying Wayland
    // too would print its library's own complaint.
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && (wayland_display == nullptr || wayland_display[0] == '\0')) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* x_display = std::getenv("DISPLAY");
        std::fprintf(stderr, "ashfly: cannot open the display: %s%s%s\n", SDL_GetError(),
                     x_display ? " on DISPLAY=" : "", x_display ? x_display : "");
        return DDERR_NODIRECTDRAWHW;
    }
    // Where no screen answers, SDL falls back to drawing into memory; that
    // is no display for a screen saver unless someone asked for it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::fprintf(stderr, "ashfly: cannot open the display: no screen answered\n");
        return DDERR_NODIRECTDRAWHW;
    }
    sdl_screen = SdlScreen{};
    sdl_screen.video_started = true;
    start_close_signals();
    *direct_draw = new SdlDirectDraw;
    return DD_OK;
}
