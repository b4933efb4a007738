// The turn, projection, move, fade and landing of a block of particles,
// written once over a lane type L and compiled once per lane type
// (block_lanes_portable.cpp, block_lanes_sse2.cpp, block_lanes_avx2.cpp).
// Include it only where a lane type is defined, in that file alone.
//
// The arithmetic is the record walks' own (particles/motion.cpp,
// raster/render.cpp), lane by lane, in the float rule's words
// (particles/float_rule.h): every lane type carries out each step as the
// double operations the rule names, rounded once to a float, with no
// multiply-add fused. A lane type holds L::WIDTH particles and offers:
//   constant(d)                      a double in every lane
//   load(p), store(p, v)             floats, int32s or uint32s
//   sum_of_products(a, b, c, d)      a * b + c * d, as the rule rounds it
//   difference_of_products(...)      a * b - c * d
//   mul_div_add(n, b, f, d)          int32 n * b / float f + d (the projection)
//   add(a, b)                        a + b, as the rule rounds it
//   nearest_int(f), to_float(n)      round_to_int, and an int32 as a float
//   above(n, k), within(n, lo, hi)   lane masks: n > k, lo <= n <= hi
//   both(m, n), where(m, a, b)       and of masks; a where m, else b (a
//                                    number or int32s)
//   pixel_index(y, x)                y * 512 + x
//   column_of(i)                     i's column, i & 511 (wrapping)
//   faded(c)                         blue, green and red each one step down to 0
//   aged(n), run_out(n)              n - 1 (wrapping); a bit per lane with n < 1
#pragma once

#include "packed/block_lanes.h"
#include "platform/frame_geometry.h"
#include "raster/buffers.h"

// Internal to each file that includes it: every file compiles it for its
// own instruction set, and no copy may stand in for another.
namespace block_steps {
namespace {

// rotate_system's turn of the block, into the landing.
template <typename L>
inline void turn_block(const ParticleBlock& block, const Turn& turn, Landing& landing) {
    const auto sx = L::constant(turn.sx);
    const auto cx = L::constant(turn.cx);
    const auto sy = L::constant(turn.sy);
    const auto cy = L::constant(turn.cy);
    const auto sz = L::constant(turn.sz);
    const auto cz = L::constant(turn.cz);
    for (int i = 0; i < PACKED_LANES; i += L::WIDTH) {
        const auto x = L::load(block.local_x + i);
        const auto y = L::load(block.local_y + i);
        const auto z = L::load(block.local_z + i);
        // Each turn's results are stored as 32-bit floats before the next
        // turn reads them.
        const auto x1 = L::sum_of_products(x, cz, y, sz);
        const auto y1 = L::difference_of_products(y, cz, x, sz);
        const auto z2 = L::sum_of_products(z, cx, y1, sx);
        const auto y2 = L::difference_of_products(y1, cx, z, sx);
        const auto x3 = L::difference_of_products(x1, cy, z2, sy);
        const auto z3 = L::sum_of_products(x1, sy, z2, cy);
        L::store(landing.rotated_x + i, x3);
        L::store(landing.rotated_y + i, y2);
        L::store(landing.rotated_z + i, z3);
    }
}

// update_system's move, fade and ageing of the block; returns a bit per lane
// whose life has run out. Padding lanes age for ever, wrapping.
template <typename L>
inline unsigned move_block(ParticleBlock& block) {
    unsigned due = 0;
    for (int i = 0; i < PACKED_LANES; i += L::WIDTH) {
        L::store(block.drift_x + i, L::add(L::load(block.drift_x + i), L::load(block.velocity_x + i)));
        L::store(block.drift_y + i, L::add(L::load(block.drift_y + i), L::load(block.velocity_y + i)));
        L::store(block.drift_z + i, L::add(L::load(block.drift_z + i), L::load(block.velocity_z + i)));
        L::store(block.colour + i, L::faded(L::load(block.colour + i)));
        const auto life = L::aged(L::load(block.life + i));
        L::store(block.life + i, life);
        due |= L::run_out(life) << i;
    }
    return due;
}

// render_system's projection of drift + the turned offset, then the block's
// move: the landing keeps what the drawing and the respawns need from before
// it.
template <typename L>
inline void land_block(ParticleBlock& block, Landing& landing) {
    static_assert(SCREEN_WIDTH == 1 << 9, "pixel_index takes a row as 512 pixels");
    const auto focal = L::constant(FOCAL_LENGTH);
    const auto centre_x = L::constant(SCREEN_CENTRE_X);
    const auto centre_y = L::constant(SCREEN_CENTRE_Y);
    for (int i = 0; i < PACKED_LANES; i += L::WIDTH) {
        const auto world_x = L::nearest_int(L::add(L::load(block.drift_x + i), L::load(landing.rotated_x + i)));
        const auto world_y = L::nearest_int(L::add(L::load(block.drift_y + i), L::load(landing.rotated_y + i)));
        const auto world_z = L::nearest_int(L::add(L::load(block.drift_z + i), L::load(landing.rotated_z + i)));
        // Lanes with a world z of 0 or less divide by 0 or less here; their
        // results are never used, and no floating-point exception traps.
        const auto zf = L::to_float(world_z);
        const auto screen_y = L::nearest_int(L::mul_div_add(world_y, focal, zf, centre_y));
        const auto screen_x = L::nearest_int(L::mul_div_add(world_x, focal, zf, centre_x));
        const auto drawn = L::both(L::above(world_z, 0), L::both(L::within(screen_x, 1, SCREEN_WIDTH - 2),
                                                                 L::within(screen_y, 1, SCREEN_HEIGHT - 2)));
        const auto index = L::pixel_index(screen_y, screen_x);
        L::store(landing.index + i, L::where(drawn, index, L::column_of(index)));
        L::store(landing.z + i, L::where(drawn, world_z, DEPTH_FAR));
        L::store(landing.colour + i, L::load(block.colour + i));
    }
    landing.due = move_block<L>(block);
}

template <typename L>
inline void turn_and_land_run(ParticleBlock* blocks, int count, const Turn& turn, Landing* landings) {
    for (int b = 0; b < count; ++b) {
        turn_block<L>(blocks[b], turn, landings[b]);
    }
    for (int b = 0; b < count; ++b) {
        land_block<L>(blocks[b], landings[b]);
    }
}

}  // namespace
}  // namespace block_steps
