// The frame memory behind every screen's primary surface; see frame_memory.h.
#include "platform/win32/frame_memory.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD WINDOWS_SURFACE_DESC_SIZE = 108;

bool surface_desc_size_ok(const DDSURFACEDESC* desc) {
    // dwSize is only compared, not used as a byte count: a desc that says 108 is still read and
    // filled through this platform's layout.
    return desc->dwSize == WINDOWS_SURFACE_DESC_SIZE || desc->dwSize == sizeof(DDSURFACEDESC);
}

bool is_frame_size(DWORD width, DWORD height) {
    return width == SCREEN_WIDTH && height == SCREEN_HEIGHT;
}

}  // namespace

bool display_mode_offered(DWORD width, DWORD height, DWORD bits_per_pixel) {
    const char* refuse_32 = std::getenv("ASHFLY_REFUSE_32BPP");
    // Only the exact text "1" refuses; unset, empty or "10" leaves 32 bits offered.
    bool refused_32 = refuse_32 != nullptr && std::strcmp(refuse_32, "1") == 0;
    return is_frame_size(width, height) && (bits_per_pixel == 24 || (bits_per_pixel == 32 && !refused_32));
}

bool display_mode_refusal_is_quiet(DWORD width, DWORD height, DWORD bits_per_pixel) {
    // The environment is not consulted, so the answer means something only once
    // display_mode_offered has said no.
    return is_frame_size(width, height) && bits_per_pixel == 32;
}

bool describes_primary_surface(const DDSURFACEDESC* desc) {
    return desc != nullptr && surface_desc_size_ok(desc) && (desc->dwFlags & DDSD_CAPS) &&
           (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE);
}

// Overwrites the record without freeing what it held, so a frame in use must go through
// frame_memory_free first.
bool frame_memory_make(FrameMemory* frame, int bits_per_pixel) {
    *frame = FrameMemory{};
    frame->bits_per_pixel = bits_per_pixel;
    // Must precede frame_memory_size, which multiplies it: at 32 bits 512 * 4 = 2048, times 384
    // rows gives 786432 bytes.
    frame->pitch = static_cast<LONG>(SCREEN_WIDTH) * (bits_per_pixel / 8);
    frame->memory = static_cast<unsigned char*>(std::calloc(frame_memory_size(frame), 1));
    frame->pixels = frame->memory;
    return frame->memory == nullptr;
}

void frame_memory_free(FrameMemory* frame) {
    // Frees memory, not pixels, which may be the caller's own frame. A second call frees null,
    // which does nothing.
    std::free(frame->memory);
    frame->memory = nullptr;
    frame->pixels = nullptr;
}

std::size_t frame_memory_size(const FrameMemory* frame) {
    return static_cast<std::size_t>(frame->pitch) * SCREEN_HEIGHT;
}

HRESULT frame_memory_lock(FrameMemory* frame, LPRECT rect, LPDDSURFACEDESC desc) {
    if (rect != nullptr || desc == nullptr || !surface_desc_size_ok(desc) || frame->locked) {
        return DDERR_INVALIDPARAMS;
    }
    const DWORD own_frame = DDSD_LPSURFACE | DDSD_PITCH;
    // Worked out before desc is overwritten below. In a 24-bit mode an offered pitch of 2048
    // differs from 1536, so the frame's own memory is used.
    const bool offered =
        (desc->dwFlags & own_frame) == own_frame && desc->lpSurface != nullptr && desc->lPitch == frame->pitch;
    frame->pixels = offered ? static_cast<const unsigned char*>(desc->lpSurface) : frame->memory;
    frame->locked = true;
    desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwHeight = SCREEN_HEIGHT;
    desc->dwWidth = SCREEN_WIDTH;
    desc->lPitch = frame->pitch;
    desc->lpSurface = const_cast<unsigned char*>(frame->pixels);
    desc->ddpfPixelFormat = DDPIXELFORMAT{};
    desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc->ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc->ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(frame->bits_per_pixel);
    desc->ddpfPixelFormat.dwRBitMask = 0xFF0000;
    desc->ddpfPixelFormat.dwGBitMask = 0x00FF00;
    desc->ddpfPixelFormat.dwBBitMask = 0x0000FF;
    desc->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    return DD_OK;
}

FrameUnlock frame_memory_unlock(FrameMemory* frame, const void* surface_memory) {
    // Compared with pixels, not memory: after an accepted offer, the caller's own pointer is the
    // one that matches. A refusal leaves the frame locked.
    if (!frame->locked || (surface_memory != nullptr && surface_memory != frame->pixels)) {
        return FRAME_UNLOCK_REFUSED;
    }
    frame->locked = false;
    // Only the first successful unlock after frame_memory_make takes this branch; pixels stays set
    // for the screen to show.
    if (!frame->probed) {
        frame->probed = true;
        return FRAME_UNLOCK_PROBE;
    }
    return FRAME_UNLOCK_FRAME;
}

HRESULT no_other_interface(void** object) {
    if (object) {
        *object = nullptr;
    }
    return DDERR_GENERIC;
}
