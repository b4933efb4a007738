// A particle system packed for the saver's frame loop.
//
// The records of a system are large and a pass reads few of their fields, so
// the saver's loop works on a packed copy: the fields that change from pass
// to pass lie in blocks of PACKED_LANES particles, one array per field, in
// chain order, and the fields that all particles of a seeded system hold
// alike (the radii, their steps and bounds, the angle steps, the life base and
// range, the base colour) lie once. Since every update changes those shared
// fields alike, they stay shared for as long as the system lives.
//
// Between pack_system and unpack_system the packed copy is the system's
// state: its records are neither read nor written, and unpack_system writes
// every field of every record back, as the record walks would have left them.
//
// A walk turns each particle's local offset and draws it at once, so the
// turned offsets (rotated) are not kept in the blocks, which a pass would
// otherwise write through every time; unpack_system turns the records again
// by the latest walk's angles, and only a particle that respawned in that
// walk, whose local offset has changed since, keeps its turned offset aside.
#pragma once

#include <cstdint>

#include "particles/particle.h"
#include "raster/plot.h"

constexpr int PACKED_LANES = 8;

// Eight particles, lane i of every array belonging to the same particle.
struct ParticleBlock {
    float local_x[PACKED_LANES];
    float local_y[PACKED_LANES];
    float local_z[PACKED_LANES];
    float drift_x[PACKED_LANES];
    float drift_y[PACKED_LANES];
    float drift_z[PACKED_LANES];
    float velocity_x[PACKED_LANES];
    float velocity_y[PACKED_LANES];
    float velocity_z[PACKED_LANES];
    // red << 16 | green << 8 | blue: the word plot_32 writes.
    std::uint32_t colour[PACKED_LANES];
    std::int32_t life[PACKED_LANES];
    // A bit per lane that respawned in the latest walk.
    std::uint32_t respawned;
};

// A block's turned offsets of the lanes that respawned in the latest walk,
// as that walk turned them, before their respawn.
struct RespawnedTurns {
    float x[PACKED_LANES];
    float y[PACKED_LANES];
    float z[PACKED_LANES];
};

// The fields every particle of the system holds alike.
struct SharedFields {
    std::int32_t life_base;
    std::int32_t life_range;
    Rgb base_colour;
    Vec3 radius;
    Vec3 radius_step;
    float angle_step[3];
    float x_max, x_min, y_max, y_min, z_max, z_min;
};

struct PackedSystem {
    ParticleBlock* blocks;
    RespawnedTurns* respawned_turns;  // one per block
    // Whether a walk turned the system since it was packed, and by what.
    bool walked;
    RotationAngles latest_turn;
    // Particles in chain order; the lanes of the last block from count on
    // are padding, never drawn and never spawned.
    std::int32_t count;
    SharedFields shared;
    // The system's place in the round of spawn angles (particles/spawn_cycle.h).
    std::int32_t spawn_cursor;
};

// Packs system into packed, allocating its blocks. True on failure (no
// memory, or particles whose shared fields differ), with packed left empty;
// the records stay the system's state then.
bool pack_system(const ParticleSystem* system, PackedSystem* packed);

// Packs system again into the blocks it was packed into, allocating nothing,
// after its records were worked on. True when it does not fit them (another
// length, or shared fields that came to differ); packed is unchanged then.
bool repack_system(const ParticleSystem* system, PackedSystem* packed);

// Writes the packed state back into every record of system, which must be the
// system it was packed from.
void unpack_system(const PackedSystem* packed, ParticleSystem* system);

// Gives back the blocks; packed is empty afterwards. An empty one is let be.
void release_packed_system(PackedSystem* packed);

inline std::int32_t packed_blocks(const PackedSystem* packed) {
    return (packed->count + PACKED_LANES - 1) / PACKED_LANES;
}

inline std::uint32_t colour_word(Rgb colour) {
    return rgb_word(colour.red, colour.green, colour.blue);
}
