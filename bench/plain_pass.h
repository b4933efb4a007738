// The plain baseline: the rules of a saver pass written the obvious way, a
// loop over the chain for each step, scalar arithmetic, no tables, batches,
// packing or vector code, compiled with the system's flags. The benchmarks
// measure the system against it; its frames are the system's, bit for bit
// (bench/frames_measure.sh compares their digests).
#pragma once

#include <cstddef>
#include <cstdint>

#include "particles/particle.h"
#include "raster/buffers.h"
#include "settings/rgb.h"

// Takes each frame shown, as the screen's frame memory holds it.
typedef void (*PlainFrameSink)(const unsigned char* frame, std::size_t size, void* user);

struct PlainRun {
    std::uint8_t pixel_format;  // PIXEL_32 or PIXEL_24
    std::uint8_t trail_mode;
    std::uint8_t system_count;
    ParticleSystem* system1;
    ParticleSystem* system2;
    SpawnAngles angles1;
    SpawnAngles angles2;
    RotationAngles turn;
    DepthBuffer* depth;
    BackBuffer32* back32;
    BackBuffer24* back24;
    unsigned char* screen;  // the frame memory the presents copy into
    PlainFrameSink sink;
    void* sink_user;
};

// The start-up: both systems seeded as the saver seeds them (from a fresh
// random state), the buffers made. True when memory ran out.
bool plain_start(PlainRun* run, std::uint8_t pixel_format, std::uint8_t trail_mode, std::uint8_t system_count,
                 Rgb colour1, Rgb colour2);

// One pass: the frame sequence, then the frame shown by the trail mode.
void plain_pass(PlainRun* run);

void plain_end(PlainRun* run);
