// The per-pixel work of the scalers (scalers.cpp) in the lanes the processor
// offers: one table, filled by the chosen lane level (lanes/lane_level.h).
// Every level gives the same pixels.
//   portable   one pixel at a time (scaler_lanes_portable.cpp)
//   SSE2       four pixels a step (scaler_lanes_sse2.cpp)
//   AVX2       eight pixels a step, rows widened in groups of eight where the
//              plan's groups fit (sharp's from the paired row), and the
//              screen written with streaming stores (scaler_lanes_avx2.cpp)
#pragma once

#include <cstdint>

#include "lanes/lane_level.h"
#include "platform/scale/scalers.h"

struct ScalerLanes {
    // A 24-bit frame row as 32-bit pixels.
    void (*widen_24)(const unsigned char* row, std::uint32_t* wide);
    // Every column of a frame row mixed with the next by the plan's shares;
    // the last column's next is itself.
    void (*mix_columns)(const ScalePlan& plan, const std::uint32_t* source, std::uint32_t* mixed);
    // A frame row as a screen row by the plan's column spans; mixed (sharp's
    // edge pixels) or a null pointer.
    void (*widen_spans)(const ScalePlan& plan, const std::uint32_t* source, const std::uint32_t* mixed,
                        std::uint32_t* out);
    // The same by the plan's groups, only where plan.groups_fit, from the
    // frame row or, for sharp, the paired row pair_columns makes; both null
    // where the lanes have no such form.
    void (*pair_columns)(const ScalePlan& plan, const std::uint32_t* source, std::uint32_t* paired);
    void (*widen_groups)(const ScalePlan& plan, const std::uint32_t* row, std::uint32_t* out);
    // widen_groups that also stores each group, as it is made, into the
    // screen rows that take it: the frame row's first screen row (pure), and
    // the edge row above it, mixed with the buffered row above at w / 256
    // (edge); either may be null. Both start on the screen's alignment
    // (L::SCREEN_ALIGNMENT), and plan.width pixels of each are stored.
    void (*widen_groups_onto[SCREEN_FORMATS])(const ScalePlan& plan, const std::uint32_t* row, std::uint32_t* out,
                                              const std::uint32_t* above, int w, void* edge, void* pure);
    // A screen row from its buffer, and two buffered rows mixed at w / 256
    // into a screen row, each stored in the screen's format.
    void (*copy_row[SCREEN_FORMATS])(const std::uint32_t* row, void* out, int count);
    void (*mix_rows[SCREEN_FORMATS])(const std::uint32_t* a, const std::uint32_t* b, int w, void* out, int count);
    // A null pointer, or what makes the frame's stores seen by others.
    void (*finish)();
};

// The table for the level chosen now.
const ScalerLanes& scaler_lanes();

// The table for a level: the portable forms, overwritten by those the level
// allows and the build compiles.
ScalerLanes scaler_lanes_at(LaneLevel level);

// Each level's own entries over the ones below it.
void fill_scaler_lanes_portable(ScalerLanes* lanes);
void fill_scaler_lanes_sse2(ScalerLanes* lanes);
void fill_scaler_lanes_avx2(ScalerLanes* lanes);
