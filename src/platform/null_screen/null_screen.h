// The capturing screen, the null driver of the display layer: a DirectDraw
// whose primary surface is plain memory, whose vertical-blank wait returns at
// once, and which hands every presented frame to a sink. The frame tool and
// the tests run the saver's own start-up and frame loop over it.
//
// Settings here stay until capture_reset. Whether SetDisplayMode offers 32
// bits per pixel is capture_set_32_bits's choice, by default the layer
// setting ASHFLY_REFUSE_32BPP=1 (shared with the desktop screens); refused, the
// saver falls back to 24 as it does on a screen without the 32-bit mode.
#pragma once

#include <cstddef>

// Called once per present (each Unlock after the display start-up's first
// probe lock) with the frame memory as the present left it: 786,432 bytes at
// 32 bits per pixel, 589,824 at 24.
typedef void (*CaptureFrameSink)(const unsigned char* frame, std::size_t size, int bits_per_pixel, void* user);

// A step of the display start-up that the capturing screen makes fail, so the
// saver's failure paths run for real.
enum CaptureFailure {
    CAPTURE_FAIL_NOTHING,
    CAPTURE_FAIL_CREATE,             // DirectDrawCreate
    CAPTURE_FAIL_COOPERATIVE_LEVEL,  // SetCooperativeLevel
    CAPTURE_FAIL_EVERY_MODE,         // SetDisplayMode at 32 and at 24 bits
    CAPTURE_FAIL_CREATE_SURFACE,     // CreateSurface
    CAPTURE_FAIL_LOCK,               // every Lock
};

// What the saver did to the capturing screen since the last reset.
struct CaptureCounts {
    int created;  // DirectDraw objects made
    int direct_draw_released;
    int surfaces_created;
    int surfaces_released;
    int mode_sets;       // SetDisplayMode calls, refused ones included
    int bits_per_pixel;  // of the mode that was set, 0 before
    int waits;           // WaitForVerticalBlank calls
    int locks;
    int unlocks;
    int presents;  // frames handed to the sink (or that would have been)
    int polls;     // PeekMessageA calls
    // The cursor display count that ShowCursor last reported (below 0:
    // hidden). It mirrors the window layer, so capture_reset leaves it.
    int cursor_display_count;
};

// Who decides whether 512 x 384 at 32 bits per pixel is offered.
enum Capture32Bits {
    CAPTURE_32_BITS_AS_LAYER_SETTING,  // offered unless ASHFLY_REFUSE_32BPP=1
    CAPTURE_32_BITS_REFUSED,
    CAPTURE_32_BITS_OFFERED,
};

// Back to the defaults: no sink, no pass limit, nothing fails, counts zero,
// 32 bits as the layer setting says.
void capture_reset();

void capture_set_frame_sink(CaptureFrameSink sink, void* user);

// From the given poll on (PeekMessageA call, counted from 1), each poll hands
// over a quit message, so the saver's loop ends after exactly that many
// passes. 0: never.
void capture_end_after_polls(int polls);

void capture_fail(CaptureFailure failure);

void capture_set_32_bits(Capture32Bits choice);

CaptureCounts capture_counts();
