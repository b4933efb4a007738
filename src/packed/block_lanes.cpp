/*
 * Rounds a turn's sines and cosines once for a whole run of blocks, and picks the run's form by
 * lane level.
 */
#include "packed/block_lanes.h"

#include "lanes/lane_level.h"
#include "particles/float_rule.h"

Turn turn_of(RotationAngles angles) {
    return {sine_rounded(angles.x_angle),   cosine_rounded(angles.x_angle), sine_rounded(angles.y_angle),
            cosine_rounded(angles.y_angle), sine_rounded(angles.z_angle),   cosine_rounded(angles.z_angle)};
}

BlockLanes block_lanes_at(LaneLevel level) {
    BlockLanes table;
    table.turn_and_land_run = turn_and_land_run_portable;
#if defined(ASHFLY_LANES_SSE2)
    if (level >= LANES_SSE2) {
        table.turn_and_land_run = turn_and_land_run_sse2;
    }
#endif
#if defined(ASHFLY_LANES_AVX2)
    // Tested after SSE2, so at LANES_AVX2 this form replaces that one; LANES_SSSE3 has no form
    // here and keeps SSE2.
    if (level >= LANES_AVX2) {
        table.turn_and_land_run = turn_and_land_run_avx2;
    }
#endif
    (void)level;
    return table;
}

const BlockLanes& block_lanes() {
    return lanes_table<BlockLanes, block_lanes_at>();
}
