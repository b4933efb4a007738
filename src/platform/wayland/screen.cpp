// DirectDraw over a Wayland compositor: the emulated 512 x 384 screen.
//
// The "mode change" puts a surface on every output (surfaces.cpp): the frame
// on one of them (placement.h says which), black on the others. The primary
// surface's memory is the flat frame memory of frame_surface.h; each unlock
// after the start-up's probe hands it to the present (present.cpp), which
// scales it into the frame output's buffer; the vertical-blank wait waits
// for the compositor's frame callback. Releasing the DirectDraw object takes
// every surface down and leaves the compositor.
//
// The same layer settings as the SDL screen's: ASHFLY_REFUSE_32BPP=1 refuses
// the 32-bit mode; ASHFLY_SCALER (or ASHFLY_SDL_SCALER) names the scaler;
// ASHFLY_SDL_TIMING=N prints the timing figures after N presents.
#include <poll.h>

#include <cstdio>

#include "platform/backend.h"
#include "platform/desktop/close_signals.h"
#include "platform/desktop/timing.h"
#include "platform/wayland/wayland_screen.h"
#include "platform/win32/frame_memory.h"

WaylandScreen wayland_screen;

namespace {

// The surfaces get their sizes within a few round trips; a compositor that
// gives none in this long gets the ones that have.
constexpr int CONFIGURE_PATIENCE_MS = 1000;

bool every_surface_configured() {
    for (const WaylandOutput& output : wayland_screen.outputs) {
        if (output.in_use && output.surface != nullptr && !output.configured && !output.closed) {
            return false;
        }
    }
    return true;
}

// True when no output could be covered.
bool open_surfaces() {
    WaylandScreen& screen = wayland_screen;
    screen.shown = true;
    choose_frame_output();
    for (WaylandOutput& output : screen.outputs) {
        if (output.in_use) {
            open_output_surface(&output);
        }
    }
    for (int waited = 0; waited < CONFIGURE_PATIENCE_MS && !every_surface_configured() && !screen.lost; waited += 50) {
        dispatch_events(50);
    }
    if (screen.lost) {
        report_wayland_failure("the compositor", "broke the connection");
        return true;
    }
    if (screen.frame_output == nullptr || !screen.frame_output->configured) {
        report_wayland_failure("no surface", "the compositor gave the saver's surface no size");
        return true;
    }
    show_black_outputs();
    return false;
}

void close_surfaces() {
    for (WaylandOutput& output : wayland_screen.outputs) {
        if (output.in_use) {
            close_output_surface(&output);
        }
    }
    wayland_screen.shown = false;
}

// A closed saver window takes the surfaces with it at once.
void saver_window_destroyed(HWND) {
    close_surfaces();
    if (!wayland_screen.lost) {
        wl_display_flush(wayland_screen.display);
    }
}

void pump(bool wait) {
    WaylandScreen& screen = wayland_screen;
    if (take_close_signal()) {
        request_close();
        return;
    }
    if (screen.display == nullptr) {
        // Released: nothing will come, but a waiting caller is not to spin.
        if (wait) {
            poll(nullptr, 0, 10);
        }
        return;
    }
    dispatch_events(wait ? 50 : 0);
    if (screen.lost) {
        end_for_lost_connection();
        return;
    }
    surfaces_after_dispatch();
    show_black_outputs();
}

void pump_messages(bool wait) {
    if (!wait) {
        timing_begins(TIMING_POLL);
        pump(false);
        timing_ends(TIMING_POLL);
        return;
    }
    unsigned long posts_before = message_queue_posts();
    do {
        pump(true);
    } while (message_queue_posts() == posts_before);
}

// The cursor is hidden over every surface whatever the count: a saver's
// cursor is never wanted, and the count only ever hides it.
void cursor_changed(int) {}

struct WaylandSurface final : DesktopSurface {
    WaylandSurface() : DesktopSurface(report_wayland_failure) {}

    HRESULT Unlock(LPVOID surface_memory) override {
        FrameUnlock unlocked = frame_memory_unlock(&frame, surface_memory);
        if (unlocked != FRAME_UNLOCK_FRAME) {
            return unlocked == FRAME_UNLOCK_REFUSED ? DDERR_INVALIDPARAMS : DD_OK;
        }
        if (!wayland_screen.shown || frame.bits_per_pixel != wayland_screen.bits_per_pixel) {
            return DD_OK;
        }
        timing_begins(TIMING_PRESENT);
        present_on_frame_output(frame.memory, static_cast<int>(frame.pitch), frame.bits_per_pixel);
        timing_ends(TIMING_PRESENT);
        timing_presented("wayland-shm");
        return DD_OK;
    }
};

struct WaylandDirectDraw final : IDirectDraw {
    ULONG references = 1;
    bool exclusive = false;

    HRESULT QueryInterface(REFIID, void** object) override { return no_other_interface(object); }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) {
            close_surfaces();
            timing_released();
            stop_close_signals();
            disconnect_from_compositor();
            wayland_screen = WaylandScreen{};
            delete this;
        }
        return left;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        HRESULT checked = desktop_cooperative_level_check(window, flags, report_wayland_failure);
        if (checked != DD_OK) {
            return checked;
        }
        wayland_screen.window = window;
        window_set_destroy_hook(window, saver_window_destroyed);
        exclusive = true;
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) override {
        HRESULT checked =
            desktop_display_mode_check(width, height, bits, exclusive, wayland_screen.window, report_wayland_failure);
        if (checked != DD_OK) {
            return checked;
        }
        if (!wayland_screen.shown && open_surfaces()) {
            close_surfaces();
            return DDERR_GENERIC;
        }
        wayland_screen.bits_per_pixel = static_cast<int>(bits);
        return DD_OK;
    }

    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE FAR* surface, IUnknown FAR*) override {
        HRESULT checked = desktop_surface_check(desc, surface, wayland_screen.bits_per_pixel, report_wayland_failure);
        if (checked != DD_OK) {
            return checked;
        }
        WaylandSurface* made = new WaylandSurface;
        if (frame_memory_make(&made->frame, wayland_screen.bits_per_pixel)) {
            delete made;
            report_wayland_failure("no primary surface", "out of memory");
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
        wait_for_frame_callback();
        timing_ends(TIMING_WAIT);
        return DD_OK;
    }
};

HRESULT direct_draw_create(LPDIRECTDRAW FAR* direct_draw) {
    if (wayland_screen.display == nullptr && connect_to_compositor(true)) {
        return DDERR_NODIRECTDRAWHW;
    }
    timing_started();
    start_close_signals();
    *direct_draw = new WaylandDirectDraw;
    return DD_OK;
}

}  // namespace

void report_wayland_failure(const char* what, const char* reason) {
    std::fprintf(stderr, "ashfly: cannot start the display: %s: %s\n", what, reason);
}

bool wayland_screen_offered(bool report) {
    return wayland_screen.display != nullptr || !connect_to_compositor(report);
}

const DesktopScreen WAYLAND_SCREEN = {direct_draw_create, pump_messages, cursor_changed};
