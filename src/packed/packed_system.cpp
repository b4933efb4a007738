/*
 * Converts a system between its linked chain of records and blocks of PACKED_LANES particles.
 * Position in the chain is the only link between the two forms: particle n lies in block n / 8,
 * lane n % 8, so the chain must keep its order and length while packed. pack_system allocates and
 * fills, repack_system refills the same blocks, and unpack_system writes the records back and then
 * rebuilds their turned offsets, which the blocks do not hold.
 */
#include "packed/packed_system.h"

#include <cstdlib>
#include <cstring>

#include "particles/motion.h"
#include "particles/particle_system.h"

namespace {

// Copies field by field into a struct that starts uninitialised, so any padding bytes stay unset.
// That is why same_shared_fields compares single fields and not the whole struct at once.
SharedFields shared_fields_of(const Particle* particle) {
    SharedFields shared;
    shared.life_base = particle->life_base;
    shared.life_range = particle->life_range;
    shared.base_colour = particle->base_colour;
    shared.radius = particle->radius;
    shared.radius_step = particle->radius_step;
    std::memcpy(shared.angle_step, particle->angle_step, sizeof shared.angle_step);
    shared.x_max = particle->x_max;
    shared.x_min = particle->x_min;
    shared.y_max = particle->y_max;
    shared.y_min = particle->y_min;
    shared.z_max = particle->z_max;
    shared.z_min = particle->z_min;
    return shared;
}

// Stricter than == for floats: 0.0f and -0.0f count as different, while a NaN matches an identical
// NaN. For angle_step, T is the whole array, so all three steps are compared.
template <typename T>
bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Bit for bit, so that a field that differs in any bit keeps the system on
// its records.
bool same_shared_fields(const SharedFields& a, const SharedFields& b) {
    return same_bits(a.life_base, b.life_base) && same_bits(a.life_range, b.life_range) &&
           same_bits(a.base_colour.red, b.base_colour.red) && same_bits(a.base_colour.green, b.base_colour.green) &&
           same_bits(a.base_colour.blue, b.base_colour.blue) && same_bits(a.radius.x, b.radius.x) &&
           same_bits(a.radius.y, b.radius.y) && same_bits(a.radius.z, b.radius.z) &&
           same_bits(a.radius_step.x, b.radius_step.x) && same_bits(a.radius_step.y, b.radius_step.y) &&
           same_bits(a.radius_step.z, b.radius_step.z) && same_bits(a.angle_step, b.angle_step) &&
           same_bits(a.x_max, b.x_max) && same_bits(a.x_min, b.x_min) && same_bits(a.y_max, b.y_max) &&
           same_bits(a.y_min, b.y_min) && same_bits(a.z_max, b.z_max) && same_bits(a.z_min, b.z_min);
}

std::int32_t chain_length(const ParticleSystem* system) {
    std::int32_t count = 0;
    for (const Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        ++count;
    }
    return count;
}

// True when a particle's shared fields differ from the first one's.
bool shared_fields_differ(const ParticleSystem* system) {
    // Reads the first particle without a null test, so both callers rule out an empty chain first.
    const SharedFields shared = shared_fields_of(system->next);
    for (const Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        if (!same_shared_fields(shared_fields_of(particle), shared)) {
            return true;
        }
    }
    return false;
}

void fill_blocks(const ParticleSystem* system, ParticleBlock* blocks) {
    std::int32_t index = 0;
    for (const Particle* particle = system->next; particle != nullptr; particle = particle->next, ++index) {
        // Particle 19, for example, goes to block 2, lane 3. Lanes past the end of the chain are
        // not written here.
        ParticleBlock& block = blocks[index / PACKED_LANES];
        const int lane = index % PACKED_LANES;
        block.local_x[lane] = particle->local.x;
        block.local_y[lane] = particle->local.y;
        block.local_z[lane] = particle->local.z;
        block.drift_x[lane] = particle->drift.x;
        block.drift_y[lane] = particle->drift.y;
        block.drift_z[lane] = particle->drift.z;
        block.velocity_x[lane] = particle->velocity.x;
        block.velocity_y[lane] = particle->velocity.y;
        block.velocity_z[lane] = particle->velocity.z;
        block.colour[lane] = colour_word(particle->colour);
        block.life[lane] = particle->life;
        // Blocks being refilled may still carry bits from an earlier walk. This runs once per
        // particle, so a full block is cleared eight times to the same effect.
        block.respawned = 0;
    }
}

}  // namespace

bool pack_system(const ParticleSystem* system, PackedSystem* packed) {
    *packed = PackedSystem{};
    packed->blocks = nullptr;
    packed->count = 0;
    packed->shared = {};
    packed->spawn_cursor = 0;
    const std::int32_t count = chain_length(system);
    // An empty system packs successfully, with null block pointers and a count of 0.
    if (count == 0) {
        return false;
    }
    if (shared_fields_differ(system)) {
        return true;
    }
    // Rounds up, so a partly filled last block is counted: 17 particles give (17 + 7) / 8 = 3
    // blocks.
    const std::int32_t block_count = (count + PACKED_LANES - 1) / PACKED_LANES;
    // The zero fill gives the padding lanes defined values, which matters because the lane code
    // works on whole blocks.
    ParticleBlock* blocks =
        static_cast<ParticleBlock*>(std::calloc(static_cast<std::size_t>(block_count), sizeof(ParticleBlock)));
    RespawnedTurns* turns =
        static_cast<RespawnedTurns*>(std::calloc(static_cast<std::size_t>(block_count), sizeof(RespawnedTurns)));
    // Either allocation may have failed alone; free ignores the null one. packed receives the
    // pointers only after this point, so it is still empty on failure.
    if (blocks == nullptr || turns == nullptr) {
        std::free(blocks);
        std::free(turns);
        return true;
    }
    fill_blocks(system, blocks);
    packed->blocks = blocks;
    packed->respawned_turns = turns;
    packed->count = count;
    packed->shared = shared_fields_of(system->next);
    return false;
}

bool repack_system(const ParticleSystem* system, PackedSystem* packed) {
    // All checks come before the first write, which keeps packed unchanged on failure. The
    // particles are compared with one another, not with the old shared fields, so values that
    // changed alike in every record are accepted. The count test keeps shared_fields_differ away
    // from an empty chain.
    if (chain_length(system) != packed->count || (packed->count != 0 && shared_fields_differ(system))) {
        return true;
    }
    if (packed->count != 0) {
        fill_blocks(system, packed->blocks);
        packed->shared = shared_fields_of(system->next);
    }
    // The refilled records bring their own turned offsets, so unpack_system must not turn them by
    // an older walk's angles. spawn_cursor keeps its place.
    packed->walked = false;
    return false;
}

void unpack_system(const PackedSystem* packed, ParticleSystem* system) {
    const SharedFields& shared = packed->shared;
    std::int32_t index = 0;
    for (Particle* particle = system->next; particle != nullptr && index < packed->count;
         particle = particle->next, ++index) {
        const ParticleBlock& block = packed->blocks[index / PACKED_LANES];
        const int lane = index % PACKED_LANES;
        particle->local = {block.local_x[lane], block.local_y[lane], block.local_z[lane]};
        particle->drift = {block.drift_x[lane], block.drift_y[lane], block.drift_z[lane]};
        particle->velocity = {block.velocity_x[lane], block.velocity_y[lane], block.velocity_z[lane]};
        const std::uint32_t colour = block.colour[lane];
        // Undoes colour_word, each cast keeping the low eight bits: 0x123456 gives red 0x12, green
        // 0x34 and blue 0x56.
        particle->colour = {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                            static_cast<std::uint8_t>(colour)};
        particle->life = block.life[lane];
        particle->life_base = shared.life_base;
        particle->life_range = shared.life_range;
        particle->base_colour = shared.base_colour;
        particle->radius = shared.radius;
        particle->radius_step = shared.radius_step;
        std::memcpy(particle->angle_step, shared.angle_step, sizeof shared.angle_step);
        particle->x_max = shared.x_max;
        particle->x_min = shared.x_min;
        particle->y_max = shared.y_max;
        particle->y_min = shared.y_min;
        particle->z_max = shared.z_max;
        particle->z_min = shared.z_min;
    }
    // Unwalked, the records still hold the turned offsets they were packed
    // with.
    if (!packed->walked) {
        return;
    }
    // Must follow the loop above, since the turn starts from the local offsets just written back.
    rotate_system(system, packed->latest_turn);
    index = 0;
    for (Particle* particle = system->next; particle != nullptr && index < packed->count;
         particle = particle->next, ++index) {
        const std::int32_t b = index / PACKED_LANES;
        const int lane = index % PACKED_LANES;
        // The shift binds before the &, so this tests the lane's own bit. A respawned particle
        // already has a new local offset, and the turn above used that one; the offset saved
        // before the respawn replaces the result.
        if (packed->blocks[b].respawned >> lane & 1u) {
            const RespawnedTurns& turns = packed->respawned_turns[b];
            particle->rotated = {turns.x[lane], turns.y[lane], turns.z[lane]};
        }
    }
}

void release_packed_system(PackedSystem* packed) {
    std::free(packed->blocks);
    // Clearing the pointers makes a second release harmless, and the count of 0 goes with the
    // missing blocks.
    std::free(packed->respawned_turns);
    *packed = PackedSystem{};
}
