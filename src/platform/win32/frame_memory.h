// The primary surface as both DirectDraw screens offer it (sdl/screen.cpp,
// null_screen/screen.cpp): the display modes, the frame memory with its lock and
// unlock, and the answer their objects give to QueryInterface. It lives in the
// window layer (frame_surface.cpp) so that either screen can call it;
// each backend keeps what a present does with the frame and what it reports.
//
// The frame is 512 x 384 pixels in one flat block, rows top to bottom with no
// gap between them: at 32 bits per pixel 4 bytes a pixel (blue, green, red,
// zero), pitch 2048; at 24 bits 3 bytes (blue, green, red), pitch 1536.
#pragma once

#include <cstddef>

#include "platform/frame_geometry.h"
#include "platform/win32.h"

struct FrameMemory {
    unsigned char* memory;  // SCREEN_HEIGHT rows of pitch bytes, owned
    int bits_per_pixel;
    LONG pitch;
    bool locked;
    // The display start-up locks once to find the frame memory; the unlock
    // that ends that probe is no frame, only the unlocks after it are.
    bool probed;
};

// 512 x 384 at 24 bits per pixel, and at 32 unless ASHFLY_REFUSE_32BPP=1,
// read at each call so that a test can change it between mode sets.
bool display_mode_offered(DWORD width, DWORD height, DWORD bits_per_pixel);

// A refused 512 x 384 at 32 bits is the saver's cue to try 24 and no error;
// every other refusal is worth a line on stderr.
bool display_mode_refusal_is_quiet(DWORD width, DWORD height, DWORD bits_per_pixel);

// One line on stderr for a start-up step that failed, as a screen says it.
using DisplayFailureReport = void (*)(const char* what, const char* reason);

// The desktop screens' SetCooperativeLevel: the saver window alive and
// exclusive full-screen mode asked; otherwise one report and the error.
HRESULT desktop_cooperative_level_check(HWND window, DWORD flags, DisplayFailureReport report);

// The desktop screens' SetDisplayMode, before it opens anything: the mode
// offered (a refusal reported unless it is quiet) and exclusive mode set on
// a live window; otherwise the error, reported.
HRESULT desktop_display_mode_check(DWORD width, DWORD height, DWORD bits_per_pixel, bool exclusive, HWND window,
                                   DisplayFailureReport report);

// The desktop screens' CreateSurface, before it makes its surface: somewhere
// to put it (cleared to null) and the primary surface of a set mode (depth
// not 0) described; otherwise the error, reported when the description is.
HRESULT desktop_surface_check(const DDSURFACEDESC* desc, LPDIRECTDRAWSURFACE FAR* surface, int bits_per_pixel,
                              DisplayFailureReport report);

// A CreateSurface description of the primary surface, its dwSize either the
// saver's (108, the record's size on 32-bit Windows, where pointers are
// narrower) or this platform's.
bool describes_primary_surface(const DDSURFACEDESC* desc);

// Zeroed, unlocked, unprobed frame memory for a mode of that depth. True when
// there is no memory for it; the record then holds nothing to free.
bool frame_memory_make(FrameMemory* frame, int bits_per_pixel);

void frame_memory_free(FrameMemory* frame);

// The bytes of a frame: pitch times SCREEN_HEIGHT.
std::size_t frame_memory_size(const FrameMemory* frame);

// Locks the whole frame and fills desc with its size, pitch, memory and
// RGB pixel format. DDERR_INVALIDPARAMS, changing nothing, for a rectangle
// (the saver never locks less than the whole surface), a missing or
// wrong-sized desc, or a frame already locked.
HRESULT frame_memory_lock(FrameMemory* frame, LPRECT rect, LPDDSURFACEDESC desc);

enum FrameUnlock {
    FRAME_UNLOCK_REFUSED,  // not locked, or another pointer than the frame's
    FRAME_UNLOCK_PROBE,    // the end of the start-up's probe: nothing to show
    FRAME_UNLOCK_FRAME,    // a frame to hand over
};
// A null surface_memory stands for the frame's own, as in DirectDraw.
FrameUnlock frame_memory_unlock(FrameMemory* frame, const void* surface_memory);

// Neither screen offers another interface: clears *object (when given) and
// fails.
HRESULT no_other_interface(void** object);

// The primary surface of a desktop screen but for its Unlock, where the
// screen shows the frame: its references, its frame memory and its lock,
// whose start-up failure (a lock before any frame was probed) is reported in
// the screen's words. Later failed locks are frames, worth no line.
struct DesktopSurface : IDirectDrawSurface {
    ULONG references = 1;
    FrameMemory frame = {};
    DisplayFailureReport report;

    explicit DesktopSurface(DisplayFailureReport failure_report) : report(failure_report) {}
    virtual ~DesktopSurface() = default;

    HRESULT QueryInterface(REFIID interface_id, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override;
};
