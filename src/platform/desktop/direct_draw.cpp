// DirectDraw on a desktop: the one object and its primary surface, the same
// for both screens, driven by the chosen screen's table (desktop_screen.h).
//
// The object checks every call as the saver's start-up may get it wrong
// (the window, exclusive full-screen mode, the mode offered, the primary
// surface described) and says each refusal in one line on stderr, but for
// the 32-bit mode's, which is the saver's cue to try 24. The surface's
// memory is the frame memory (win32/frame_memory.h); each unlock after the
// start-up's probe is a frame, handed to the screen's present in
// show_frame below, the one road from the saver's unlock to the screen.
#include "platform/desktop/direct_draw.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/desktop/close_signals.h"
#include "platform/desktop/timing.h"

namespace {

struct DesktopState {
    const DesktopScreen* screen;  // connected, or null
    HWND window;                  // given to SetCooperativeLevel
    bool exclusive;
    bool opened;         // the screen's windows are up
    bool open_failed;    // they could not be made: every later mode set fails
    int bits_per_pixel;  // of the mode set, 0 before
};

DesktopState desktop = {};

// Every frame passes here, from the saver's unlock to the screen.
void show_frame(const FrameMemory& frame) {
    if (frame.bits_per_pixel != desktop.bits_per_pixel) {
        return;
    }
    timing_begins(TIMING_PRESENT);
    bool nothing_shown = desktop.screen->present(frame);
    timing_ends(TIMING_PRESENT);
    if (!nothing_shown) {
        timing_presented(desktop.screen->renderer_name());
    }
}

// A lock that fails before the start-up's probe ended is the start-up's, and
// said; later failed locks are frames, worth no line.
struct DesktopSurface final : IDirectDrawSurface {
    ULONG references = 1;
    FrameMemory frame = {};

    HRESULT QueryInterface(REFIID, void** object) override { return no_other_interface(object); }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) {
            frame_memory_free(&frame);
            delete this;
        }
        return left;
    }

    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE) override {
        HRESULT result = frame_memory_lock(&frame, rect, desc);
        if (result != DD_OK && !frame.probed) {
            report_display_failure("the frame memory cannot be locked", "the lock's arguments are not offered");
        }
        return result;
    }

    HRESULT Unlock(LPVOID surface_memory) override {
        FrameUnlock unlocked = frame_memory_unlock(&frame, surface_memory);
        if (unlocked == FRAME_UNLOCK_REFUSED) {
            return DDERR_INVALIDPARAMS;
        }
        if (unlocked == FRAME_UNLOCK_FRAME && desktop.screen != nullptr) {
            show_frame(frame);
        }
        return DD_OK;
    }
};

// A close signal came before the screen showed anything: it is given back
// at once, and the start goes on without showing anything.
void give_way_to_signal() {
    if (desktop.screen != &SIGNALLED_SCREEN) {
        desktop.screen->disconnect();
        desktop.screen = &SIGNALLED_SCREEN;
    }
}

// The saver window's end takes the screen's windows with it at once; the
// object's release then has only the connection to end.
void saver_window_destroyed(HWND) {
    if (desktop.screen != nullptr) {
        desktop.screen->window_destroyed();
    }
}

HRESULT display_mode_check(DWORD width, DWORD height, DWORD bits_per_pixel) {
    if (!display_mode_offered(width, height, bits_per_pixel)) {
        if (!display_mode_refusal_is_quiet(width, height, bits_per_pixel)) {
            char what[80];
            std::snprintf(what, sizeof what, "%u x %u at %u bits per pixel", static_cast<unsigned>(width),
                          static_cast<unsigned>(height), static_cast<unsigned>(bits_per_pixel));
            report_display_failure(what, "not offered");
        }
        return DDERR_UNSUPPORTEDMODE;
    }
    if (!desktop.exclusive || !window_is_alive(desktop.window)) {
        report_display_failure("the display mode", "needs exclusive full-screen mode first");
        return DDERR_NOEXCLUSIVEMODE;
    }
    return DD_OK;
}

struct DesktopDirectDraw final : IDirectDraw {
    ULONG references = 1;

    HRESULT QueryInterface(REFIID, void** object) override { return no_other_interface(object); }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) {
            desktop.screen->disconnect();
            timing_released();
            stop_close_signals();
            desktop = DesktopState{};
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
        desktop.window = window;
        window_set_destroy_hook(window, saver_window_destroyed);
        desktop.exclusive = true;
        return DD_OK;
    }

    // The 24-bit mode asked after a 32-bit one whose windows could not be
    // made would only fail again, and say so twice.
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) override {
        HRESULT checked = display_mode_check(width, height, bits);
        if (checked != DD_OK) {
            return checked;
        }
        if (desktop.open_failed) {
            return DDERR_GENERIC;
        }
        if (!desktop.opened && close_signal_pending()) {
            give_way_to_signal();
        }
        if (!desktop.opened) {
            desktop.open_failed = desktop.screen->open();
            desktop.opened = !desktop.open_failed;
            if (desktop.open_failed) {
                return DDERR_GENERIC;
            }
        }
        if (desktop.screen->set_depth(static_cast<int>(bits))) {
            return DDERR_GENERIC;
        }
        desktop.bits_per_pixel = static_cast<int>(bits);
        return DD_OK;
    }

    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE FAR* surface, IUnknown FAR*) override {
        if (surface == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        *surface = nullptr;
        if (!describes_primary_surface(desc) || desktop.bits_per_pixel == 0) {
            report_display_failure("no primary surface", "only the primary surface of a set mode is offered");
            return DDERR_INVALIDPARAMS;
        }
        DesktopSurface* made = new DesktopSurface;
        if (frame_memory_make(&made->frame, desktop.bits_per_pixel)) {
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
        timing_begins(TIMING_WAIT);
        desktop.screen->wait_for_refresh();
        timing_ends(TIMING_WAIT);
        return DD_OK;
    }
};

}  // namespace

HRESULT desktop_direct_draw_create(const DesktopScreen* screen, LPDIRECTDRAW FAR* direct_draw) {
    if (screen->connect()) {
        stop_close_signals();
        return DDERR_NODIRECTDRAWHW;
    }
    desktop = DesktopState{};
    desktop.screen = screen;
    if (close_signal_pending()) {
        give_way_to_signal();
    }
    timing_started();
    *direct_draw = new DesktopDirectDraw;
    return DD_OK;
}

const DesktopScreen* desktop_screen_in_use() {
    return desktop.screen;
}

HWND desktop_saver_window() {
    return desktop.window;
}

void report_display_failure(const char* what, const char* reason) {
    std::fprintf(stderr, "ashfly: cannot start the display: %s: %s\n", what, reason);
}
