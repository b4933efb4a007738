// The capturing screen: DirectDraw over plain memory, for the frame tool and
// the tests. It offers 512 x 384 at 32 and 24 bits per pixel, a primary
// surface whose frame memory is one flat block with no gap between rows, a
// vertical-blank wait that returns at once, and it hands each presented frame
// to the sink. There is no input: the message pump only counts polls and, when
// told to, posts the quit message that ends the saver's loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/capture.h"
#include "platform/win32.h"

namespace {

constexpr DWORD MODE_WIDTH = 512;
constexpr DWORD MODE_HEIGHT = 384;
// The saver fills dwSize with the 32-bit Windows size of the record, which is
// smaller than this platform's (its pointer is wider); both are accepted.
constexpr DWORD WINDOWS_SURFACE_DESC_SIZE = 108;
constexpr DWORD PIXEL_FORMAT_RGB = 0x40;  // DDPF_RGB
constexpr DWORD DESC_HEIGHT = 0x2, DESC_WIDTH = 0x4, DESC_PITCH = 0x8, DESC_PIXEL_FORMAT = 0x1000;

CaptureFrameSink frame_sink = nullptr;
void* frame_sink_user = nullptr;
int end_after_polls = 0;
CaptureFailure failure = CAPTURE_FAIL_NOTHING;
CaptureCounts counts = {};
int cursor_display_count = 0;
// The one primary surface while it exists.
IDirectDrawSurface* primary = nullptr;

void report_start_failure(const char* what) {
    std::fprintf(stderr, "ashfly: cannot start the display: %s\n", what);
}

bool surface_desc_size_ok(const DDSURFACEDESC* desc) {
    return desc->dwSize == WINDOWS_SURFACE_DESC_SIZE || desc->dwSize == sizeof(DDSURFACEDESC);
}

struct CaptureSurface final : IDirectDrawSurface {
    ULONG references = 1;
    int bits_per_pixel = 0;
    LONG pitch = 0;
    unsigned char* memory = nullptr;  // 384 rows of pitch bytes
    bool locked = false;
    // The first lock after creation is the display start-up finding the
    // frame memory; only the unlocks after it are frames.
    bool probed = false;
    bool lock_tried = false;

    std::size_t frame_size() const { return static_cast<std::size_t>(pitch) * MODE_HEIGHT; }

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
            ++counts.surfaces_released;
            if (primary == this) {
                primary = nullptr;
            }
            std::free(memory);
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
        // Only whole-surface locks are offered; the saver never asks for less.
        if (rect != nullptr || desc == nullptr || !surface_desc_size_ok(desc) || locked) {
            return DDERR_INVALIDPARAMS;
        }
        locked = true;
        desc->dwFlags = DDSD_CAPS | DESC_HEIGHT | DESC_WIDTH | DESC_PITCH | DESC_PIXEL_FORMAT;
        desc->dwHeight = MODE_HEIGHT;
        desc->dwWidth = MODE_WIDTH;
        desc->lPitch = pitch;
        desc->lpSurface = memory;
        desc->ddpfPixelFormat = DDPIXELFORMAT{};
        desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        desc->ddpfPixelFormat.dwFlags = PIXEL_FORMAT_RGB;
        desc->ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(bits_per_pixel);
        desc->ddpfPixelFormat.dwRBitMask = 0xFF0000;
        desc->ddpfPixelFormat.dwGBitMask = 0x00FF00;
        desc->ddpfPixelFormat.dwBBitMask = 0x0000FF;
        desc->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        return DD_OK;
    }

    HRESULT Unlock(LPVOID surface_memory) override {
        ++counts.unlocks;
        if (!locked || (surface_memory != nullptr && surface_memory != memory)) {
            return DDERR_INVALIDPARAMS;
        }
        locked = false;
        if (!probed) {
            probed = true;
            return DD_OK;
        }
        ++counts.presents;
        if (frame_sink) {
            frame_sink(memory, frame_size(), bits_per_pixel, frame_sink_user);
        }
        return DD_OK;
    }
};

struct CaptureDirectDraw final : IDirectDraw {
    ULONG references = 1;
    bool exclusive = false;
    int bits_per_pixel = 0;  // of the mode set, 0 before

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
        const char* refuse_32 = std::getenv("ASHFLY_REFUSE_32BPP");
        bool size_ok = width == MODE_WIDTH && height == MODE_HEIGHT;
        bool depth_offered = bits == 24 || (bits == 32 && !(refuse_32 && std::strcmp(refuse_32, "1") == 0));
        if (failure == CAPTURE_FAIL_EVERY_MODE || !size_ok || !depth_offered) {
            // A refused 32-bit mode is the saver's cue to try 24, not an error.
            if (!(bits == 32 && size_ok)) {
                char what[96];
                std::snprintf(what, sizeof what, "%u x %u at %u bits per pixel is not offered",
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              static_cast<unsigned>(bits));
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
        if (desc == nullptr || !surface_desc_size_ok(desc) || !(desc->dwFlags & DDSD_CAPS) ||
            !(desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) || bits_per_pixel == 0 || primary != nullptr) {
            report_start_failure("no primary surface for that description");
            return DDERR_INVALIDPARAMS;
        }
        CaptureSurface* made = new CaptureSurface;
        made->bits_per_pixel = bits_per_pixel;
        made->pitch = static_cast<LONG>(MODE_WIDTH) * (bits_per_pixel / 8);
        made->memory = static_cast<unsigned char*>(std::calloc(made->frame_size(), 1));
        if (made->memory == nullptr) {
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
