// The frame memory behind every screen's primary surface (the desktop
// screens' in desktop/direct_draw.cpp, the capturing screen's in
// null_screen/screen.cpp): the display modes offered, the memory with its
// lock and unlock, and the answer their objects give to QueryInterface. It
// lives in the window layer, which every program links, so that each screen
// calls it; each screen keeps what a present does with the frame and what it
// reports.
//
// The frame is 512 x 384 pixels in one flat block, rows top to bottom with no
// gap between them: at 32 bits per pixel 4 bytes a pixel (blue, green, red,
// zero), pitch 2048; at 24 bits 3 bytes (blue, green, red), pitch 1536.
//
// A lock may be offered the caller's own frame instead (frame_memory_lock):
// the frame is then shown from where the caller drew it, and not copied into
// the frame memory first. The surface only reads it, and only until the
// unlock that ends the lock, when the screen shows it; so what the caller
// does with its memory before the lock or after the unlock is its own.
#pragma once

#include <cstddef>

#include "platform/frame_geometry.h"
#include "platform/win32.h"

struct FrameMemory {
    unsigned char* memory;  // SCREEN_HEIGHT rows of pitch bytes, owned
    // What the latest lock handed out as the frame memory, and so what the
    // unlock shows: memory, or the caller's own frame.
    const unsigned char* pixels;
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
//
// A desc that comes with DDSD_LPSURFACE and DDSD_PITCH set names the
// caller's own frame: lpSurface, SCREEN_HEIGHT rows of lPitch bytes. Where
// that pitch is the frame's, the lock hands that memory back as the frame
// memory (lpSurface unchanged), and the caller has nothing to copy; with any
// other pitch, as without those flags, it hands out the frame's own memory.
// The flags the lock fills in leave DDSD_LPSURFACE out, so a desc used again
// as a lock left it offers nothing. DirectDraw's own lock fills every field
// anew, so a caller that offers its frame and copies only when given other
// memory works on both.
HRESULT frame_memory_lock(FrameMemory* frame, LPRECT rect, LPDDSURFACEDESC desc);

enum FrameUnlock {
    FRAME_UNLOCK_REFUSED,  // not locked, or another pointer than the frame's
    FRAME_UNLOCK_PROBE,    // the end of the start-up's probe: nothing to show
    FRAME_UNLOCK_FRAME,    // a frame to hand over
};
// surface_memory is what the lock handed out; a null one stands for it, as
// in DirectDraw.
FrameUnlock frame_memory_unlock(FrameMemory* frame, const void* surface_memory);

// No screen offers another interface: clears *object (when given) and
// fails.
HRESULT no_other_interface(void** object);
