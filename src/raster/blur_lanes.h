// The forms blur_32 and blur_24 choose between, all giving the same pictures,
// in one table filled by the chosen lane level (lanes/lane_level.h):
//   blur_32_words, blur_24_words   64-bit words, on any machine (blur.cpp)
//   blur_32_sse2                   SSE2 lanes (blur_sse2.cpp)
//   blur_24_ssse3                  SSE2 lanes and SSSE3's byte shuffle
//                                  (blur_ssse3.cpp)
#pragma once

#include "lanes/lane_level.h"
#include "raster/buffers.h"

struct BlurLanes {
    void (*blur_32)(BackBuffer32* back);
    void (*blur_24)(BackBuffer24* back);
};

// The table for the level chosen now.
const BlurLanes& blur_lanes();

// The table for a level: the portable forms, overwritten by those the level
// allows and the build compiles.
BlurLanes blur_lanes_at(LaneLevel level);

void blur_32_words(BackBuffer32* back);
void blur_24_words(BackBuffer24* back);
void blur_32_sse2(BackBuffer32* back);
void blur_24_ssse3(BackBuffer24* back);
