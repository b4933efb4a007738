// The capturing screen: DirectDraw over plain memory, for the frame tool and
// the tests. It offers 512 x 384 at 32 and 24 bits per pixel, a primary
// surface whose frame memory is one flat block with no gap between rows, a
// vertical-blank wait that returns at once, and it hands each presented frame
// to the sink. There is no input: the message pump only counts polls and, when
// told to, posts the quit message that ends the saver's loop.
#include <cstdio>

#include "platform/backend.h"
#include "platform/null_screen/null_screen.h"
#include "platform/win32/frame_memory.h"
#include "platform/win32.h"

namespace {

CaptureFrameSink frame_sink = nullptr;
void* frame_sink_user = nullptr;
int end_after_polls = 0;
CaptureFailure failure = CAPTURE_FAIL_NOTHING;
Capture32Bits thirty_two_bits = CAPTURE_32_BITS_AS_LAYER_SETTING;
CaptureCounts counts = {};
int cursor_display_count = 0;
// The one primary surface while it exists.
IDirectDrawSurface* primary = nullptr;

bool mode_offered(DWORD width, DWORD height, DWORD bits) {
    if (bits == 32 && thirty_two_bits != CAPTURE_32_BITS_AS_LAYER_SETTING) {
        return thirty_two_bits == CAPTURE_32_BITS_OFFERED && width == static_cast<DWORD>(SCREEN_WIDTH) &&
               height == static_cast<DWORD>(SCREEN_HEIGHT);
    }
    return display_mode_offered(width, height, bits);
}

void report_start_failure(const char* what) {
    std::fprintf(stderr, "ashfly: cannot start the display: %s\n", what);
}

struct CaptureSurface final : IDirectDrawSurface {
    ULONG references = 1;
    FrameMemory frame = {};
    // The first lock, failed or not, is the display start-up's.
    bool lock_tried = false;

    HRESULT QueryInterface(REFIID, void** object) override { return no_other_interface(object); }

    ULONG AddRef() override { return ++references; }

    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) {
            ++counts.surfaces_released;
            if (primary == this) {
                primary = nullptr;
            }
            frame_memory_free(&frame);
            delete this;
        }
        return left;
    }

    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE) override {
        ++counts.locks;
        bool first_lock = !lock_tried;
        lock_tried = true;
        if (failure == CAPTURE_FAIL_LOCK) {
            // Only the start-up's lock is worth a line; later ones are frames.
            if (first_lock) {
                report_start_failure("the screen's frame memory cannot be locked");
            }
            return DDERR_SURFACELOST;
        }
        return frame_memory_lock(&frame, rect, desc);
    }

    HRESULT Unlock(LPVOID surface_memory) override {
        ++counts.unlocks;
        FrameUnlock unlocked = frame_memory_unlock(&frame, surface_memory);
        if (unlocked != FRAME_UNLOCK_FRAME) {
            return unlocked == FRAME_UNLOCK_REFUSED ? DDERR_INVALIDPARAMS : DD_OK;
        }
        ++counts.presents;
        if (frame_sink) {
            frame_sink(frame.pixels, frame_memory_size(&frame), frame.bits_per_pixel, frame_sink_user);
        }
        return DD_OK;
    }
};

struct CaptureDirectDraw final : IDirectDraw {
    ULONG references = 1;
    bool exclusive = false;
    int bits_per_pixel = 0;  // of the mode set, 0 before

    HRESULT QueryInterface(REFIID, void** object) override { return no_other_interface(object); }

    ULONG AddRef() override { return ++references; }

    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) {
            ++counts.direct_draw_released;
            delete this;
        }
        return left;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        if (failure == CAPTURE_FAIL_COOPERATIVE_LEVEL) {
            report_start_failure("exclusive full-screen mode refused");
            return DDERR_GENERIC;
        }
        if (window == nullptr || !window_is_alive(window)) {
            report_start_failure("exclusive full-screen mode needs a live window");
            return DDERR_INVALIDPARAMS;
        }
        exclusive = (flags & (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) == (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) override {
        ++counts.mode_sets;
        if (failure == CAPTURE_FAIL_EVERY_MODE || !mode_offered(width, height, bits)) {
            if (!display_mode_refusal_is_quiet(width, height, bits)) {
                char what[96];
                std::snprintf(what, sizeof what, "%u x %u at %u bits per pixel is not offered",
                              static_cast<unsigned>(width), static_cast<unsigned>(height), static_cast<unsigned>(bits));
                report_start_failure(what);
            }
            return DDERR_UNSUPPORTEDMODE;
        }
        if (!exclusive) {
            report_start_failure("the display mode needs exclusive full-screen mode first");
            return DDERR_NOEXCLUSIVEMODE;
        }
        bits_per_pixel = static_cast<int>(bits);
        counts.bits_per_pixel = bits_per_pixel;
        return DD_OK;
    }

    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE FAR* surface, IUnknown FAR*) override {
        if (surface == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        *surface = nullptr;
        if (failure == CAPTURE_FAIL_CREATE_SURFACE) {
            report_start_failure("no primary surface");
            return DDERR_OUTOFMEMORY;
        }
        // Only the primary surface exists here, one at a time, once a mode is set.
        if (!describes_primary_surface(desc) || bits_per_pixel == 0 || primary != nullptr) {
            report_start_failure("no primary surface for that description");
            return DDERR_INVALIDPARAMS;
        }
        CaptureSurface* made = new CaptureSurface;
        if (frame_memory_make(&made->frame, bits_per_pixel)) {
            delete made;
            report_start_failure("no memory for the frame");
            return DDERR_OUTOFMEMORY;
        }
        primary = made;
        ++counts.surfaces_created;
        *surface = made;
        return DD_OK;
    }

    HRESULT WaitForVerticalBlank(DWORD, HANDLE) override {
        ++counts.waits;
        return DD_OK;
    }
};

}  // namespace

HRESULT WINAPI DirectDrawCreate(GUID FAR*, LPDIRECTDRAW FAR* direct_draw, IUnknown FAR*) {
    if (direct_draw == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    *direct_draw = nullptr;
    if (failure == CAPTURE_FAIL_CREATE) {
        report_start_failure("no DirectDraw driver");
        return DDERR_NODIRECTDRAWHW;
    }
    *direct_draw = new CaptureDirectDraw;
    ++counts.created;
    return DD_OK;
}

void backend_pump_messages(bool wait) {
    if (wait) {
        // Nothing could ever arrive to end the wait: no input exists here. The
        // quit message ends the caller's message loop instead of a hang.
        PostQuitMessage(0);
        return;
    }
    ++counts.polls;
    if (end_after_polls > 0 && counts.polls >= end_after_polls) {
        PostQuitMessage(0);
    }
}

void backend_cursor_changed(int display_count) {
    cursor_display_count = display_count;
}

void capture_reset() {
    frame_sink = nullptr;
    frame_sink_user = nullptr;
    end_after_polls = 0;
    failure = CAPTURE_FAIL_NOTHING;
    thirty_two_bits = CAPTURE_32_BITS_AS_LAYER_SETTING;
    counts = CaptureCounts{};
}

void capture_set_frame_sink(CaptureFrameSink sink, void* user) {
    frame_sink = sink;
    frame_sink_user = user;
}

void capture_end_after_polls(int polls) {
    end_after_polls = polls;
}

void capture_fail(CaptureFailure what) {
    failure = what;
}

CaptureCounts capture_counts() {
    CaptureCounts now = counts;
    now.cursor_display_count = cursor_display_count;
    return now;
}

void capture_set_32_bits(Capture32Bits choice) {
    thirty_two_bits = choice;
}
