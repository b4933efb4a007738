// The old path, kept for the benchmarks only: the frame loop's steps as they
// were before the loop walked packed systems, copied unchanged (the record
// walks of rotation, update with its respawn, rendering and the blur), so
// that every run reports the new figures beside the old ones, measured on the
// same machine in the same run.
#include "old_path.h"

#include <cstdint>
#include <cstring>

#include "particles/float_rule.h"
#include "particles/particle_system.h"
#include "particles/random.h"
#include "raster/plot.h"

namespace old_path {

// A random whole number of radians, 0 to 359: the direction of a spawn.
static float random_whole_angle() {
    return static_cast<float>(next_random() % 360);
}

// The spawn point: x and y in the turning plane, depth along the viewing axis.
static void place_at_spawn_point(Particle* particle, const SpawnAngles& angles) {
    particle->local.x = mul_rounded(particle->radius.x, sine_rounded(angles.x_angle));
    particle->local.y = mul_rounded(particle->radius.y, cosine_rounded(angles.y_angle));
    particle->local.z = 0.0f;
    particle->drift.x = 0.0f;
    particle->drift.y = 0.0f;
    particle->drift.z = mul_add_rounded(particle->radius.z, sine_rounded(angles.z_angle), DEPTH_OFFSET);
}

static void advance_spawn_angles(const Particle* particle, SpawnAngles& angles) {
    angles.x_angle = add_rounded(angles.x_angle, particle->angle_step[0]);
    angles.y_angle = add_rounded(angles.y_angle, particle->angle_step[1]);
    angles.z_angle = add_rounded(angles.z_angle, particle->angle_step[2]);
}

static void wrap_spawn_angle(float& angle) {
    if (!(angle < SPAWN_ANGLE_WRAP)) {
        angle = 0.0f;
    }
}

static void respawn_old(Particle* particle, SpawnAngles& angles) {
    place_at_spawn_point(particle, angles);
    particle->velocity.x = sine_rounded(random_whole_angle());
    particle->velocity.y = cosine_rounded(random_whole_angle());
    particle->velocity.z = cosine_rounded(random_whole_angle());
    particle->life = next_random() % particle->life_range + particle->life_base;
    particle->colour = particle->base_colour;
    advance_spawn_angles(particle, angles);
    wrap_spawn_angle(angles.x_angle);
    wrap_spawn_angle(angles.y_angle);
    wrap_spawn_angle(angles.z_angle);
}

void rotate_system(ParticleSystem* system, RotationAngles angles) {
    const float sx = sine_rounded(angles.x_angle);
    const float cx = cosine_rounded(angles.x_angle);
    const float sy = sine_rounded(angles.y_angle);
    const float cy = cosine_rounded(angles.y_angle);
    const float sz = sine_rounded(angles.z_angle);
    const float cz = cosine_rounded(angles.z_angle);
    for (Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        const Vec3 local = particle->local;
        // Each turn's results are stored as 32-bit floats before the next turn
        // reads them.
        const float x1 = sum_of_products_rounded(local.x, cz, local.y, sz);
        const float y1 = difference_of_products_rounded(local.y, cz, local.x, sz);
        const float z2 = sum_of_products_rounded(local.z, cx, y1, sx);
        const float y2 = difference_of_products_rounded(y1, cx, local.z, sx);
        const float x3 = difference_of_products_rounded(x1, cy, z2, sy);
        const float z3 = sum_of_products_rounded(x1, sy, z2, cy);
        particle->rotated.x = x3;
        particle->rotated.y = y2;
        particle->rotated.z = z3;
    }
}

static std::uint8_t fade(std::uint8_t channel) {
    return channel != 0 ? static_cast<std::uint8_t>(channel - 1) : channel;
}

void update_system(ParticleSystem* system, SpawnAngles& angles) {
    for (Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        particle->drift.x = add_rounded(particle->drift.x, particle->velocity.x);
        particle->drift.y = add_rounded(particle->drift.y, particle->velocity.y);
        particle->drift.z = add_rounded(particle->drift.z, particle->velocity.z);

        particle->radius.x = add_rounded(particle->radius.x, particle->radius_step.x);
        particle->radius.y = add_rounded(particle->radius.y, particle->radius_step.y);
        particle->radius.z = add_rounded(particle->radius.z, particle->radius_step.z);
        if (particle->radius.x <= particle->x_min || particle->radius.x >= particle->x_max) {
            particle->radius_step.x = -particle->radius_step.x;
        }
        if (particle->radius.y <= particle->y_min || particle->radius.y >= particle->y_max) {
            particle->radius_step.y = -particle->radius_step.y;
        }
        if (particle->radius.z <= particle->z_min || particle->radius.z >= particle->z_max) {
            particle->radius_step.z = -particle->radius_step.z;
        }

        particle->colour.red = fade(particle->colour.red);
        particle->colour.green = fade(particle->colour.green);
        particle->colour.blue = fade(particle->colour.blue);

        particle->life -= 1;
        if (particle->life <= 0) {
            respawn_old(particle, angles);
        }
    }
}

namespace {

struct ScreenPoint {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
    Rgb colour;
};

// Particles are projected a batch at a time and then plotted in the same
// order. Projection is long arithmetic and plotting is short and waits on
// memory; apart, the plots of a batch can wait for their buffer entries
// together rather than one after another.
constexpr int BATCH = 64;

// False for a particle at or behind the viewer's plane.
inline bool project(const Particle* particle, ScreenPoint& point) {
    const std::int32_t world_x = round_to_int(particle->drift.x + particle->rotated.x);
    const std::int32_t world_y = round_to_int(particle->drift.y + particle->rotated.y);
    const std::int32_t world_z = round_to_int(particle->drift.z + particle->rotated.z);
    if (world_z <= 0) {
        return false;
    }
    const float zf = static_cast<float>(world_z);
    constexpr double focal = FOCAL_LENGTH;
    constexpr double centre_x = SCREEN_WIDTH / 2;
    constexpr double centre_y = SCREEN_HEIGHT / 2;
    point.y = round_to_int(mul_div_add_rounded(world_y, focal, zf, centre_y));
    point.x = round_to_int(mul_div_add_rounded(world_x, focal, zf, centre_x));
    point.z = world_z;
    point.colour = particle->colour;
    return true;
}

// The one walk of both formats: Back is the back buffer's record and plot the
// matching depth-tested plot, so the compiler keeps the plot inline.
template <typename Back, void (*plot)(Back*, DepthBuffer*, std::int32_t, std::int32_t, std::int32_t, std::uint8_t,
                                      std::uint8_t, std::uint8_t)>
void render_system(const ParticleSystem* system, Back* back, DepthBuffer* depth) {
    ScreenPoint batch[BATCH];
    const Particle* particle = system->next;
    while (particle != nullptr) {
        int count = 0;
        for (; particle != nullptr && count < BATCH; particle = particle->next) {
            count += project(particle, batch[count]);
        }
        for (int i = 0; i < count; ++i) {
            const ScreenPoint& point = batch[i];
            plot(back, depth, point.x, point.y, point.z, point.colour.red, point.colour.green, point.colour.blue);
        }
    }
}

}  // namespace

void render_system_32(const ParticleSystem* system, BackBuffer32* back, DepthBuffer* depth) {
    render_system<BackBuffer32, plot_32>(system, back, depth);
}

void render_system_24(const ParticleSystem* system, BackBuffer24* back, DepthBuffer* depth) {
    render_system<BackBuffer24, plot_24>(system, back, depth);
}

// Each row is done in two sweeps. The first adds up, for every pixel of the
// row, the three neighbours that do not depend on this row's new values: top
// (the row above, already rewritten), bottom and right (both still as before
// the pass). It has no dependency from pixel to pixel, so it vectorizes. The
// second sweep adds the left neighbour, the value just written, and divides;
// that is the serial part, kept as short as possible. The row of sums lives
// on the stack; the picture itself is only ever changed in place.
//
// In 32 bits the channels travel as lanes of one 64-bit word, blue and red
// in the 0x00FF00FF lanes of its lower half and green in 0x0000FF00 of its
// upper half, each lane wide enough for the sums. The serial sweep takes two
// pixels per step, using floor((a + floor((b + c) / 4)) / 4) =
// floor((4a + b + c) / 16), so the second pixel does not wait for the first.

namespace {

constexpr int ROW_BYTES_24 = 3 * SCREEN_WIDTH;
constexpr std::uint32_t BLUE_RED = 0x00FF00FFu;
constexpr std::uint32_t GREEN = 0x0000FF00u;
constexpr std::uint64_t ALL_LANES = BLUE_RED | static_cast<std::uint64_t>(GREEN) << 32;

}  // namespace

void blur_32(BackBuffer32* back) {
    // Per pixel, the blue-red sum and then the green sum: read together as
    // one 64-bit word on the little-endian machines whose frame layout this
    // is, green in the upper half.
    std::uint32_t sums[2 * SCREEN_WIDTH];
    // The left neighbour of pixel (0, 1) is (511, 0), in a row never written.
    const std::uint32_t corner = back->pixels[SCREEN_WIDTH - 1];
    std::uint64_t left = (corner & BLUE_RED) | static_cast<std::uint64_t>(corner & GREEN) << 32;
    for (int y = 1; y <= SCREEN_HEIGHT - 2; ++y) {
        std::uint32_t* row = back->pixels + y * SCREEN_WIDTH;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const std::uint32_t top = row[x - SCREEN_WIDTH];
            const std::uint32_t bottom = row[x + SCREEN_WIDTH];
            const std::uint32_t right = row[x + 1];
            sums[2 * x] = (top & BLUE_RED) + (bottom & BLUE_RED) + (right & BLUE_RED);
            sums[2 * x + 1] = (top & GREEN) + (bottom & GREEN) + (right & GREEN);
        }
        for (int x = 0; x < SCREEN_WIDTH; x += 2) {
            std::uint64_t first;
            std::uint64_t second;
            std::memcpy(&first, sums + 2 * x, sizeof first);
            std::memcpy(&second, sums + 2 * x + 2, sizeof second);
            const std::uint64_t new_first = ((first + left) >> 2) & ALL_LANES;
            left = ((4 * second + first + left) >> 4) & ALL_LANES;
            row[x] = static_cast<std::uint32_t>(new_first | new_first >> 32);
            row[x + 1] = static_cast<std::uint32_t>(left | left >> 32);
        }
    }
}

// In 24 bits a pixel's three sums are read as one word of four 16-bit lanes
// (blue, green, red and the next pixel's blue, which the mask drops), on the
// little-endian machines whose frame layout this is. The serial sweep again
// takes two pixels per step.
void blur_24(BackBuffer24* back) {
    constexpr std::uint64_t THREE_LANES = 0x0000FFFFFFFFFFFFull;
    constexpr std::uint64_t LOW_BYTES = 0x000000FF00FF00FFull;
    // One spare lane so the last pixel's word stays inside the array.
    std::uint16_t sums[ROW_BYTES_24 + 1];
    sums[ROW_BYTES_24] = 0;
    const std::uint8_t* corner = back->bytes + ROW_BYTES_24 - 3;
    std::uint64_t left =
        corner[0] | static_cast<std::uint64_t>(corner[1]) << 16 | static_cast<std::uint64_t>(corner[2]) << 32;
    for (int y = 1; y <= SCREEN_HEIGHT - 2; ++y) {
        std::uint8_t* row = back->bytes + y * ROW_BYTES_24;
        for (int b = 0; b < ROW_BYTES_24; ++b) {
            sums[b] = static_cast<std::uint16_t>(row[b - ROW_BYTES_24] + row[b + ROW_BYTES_24] + row[b + 3]);
        }
        for (int b = 0; b < ROW_BYTES_24; b += 6) {
            std::uint64_t first;
            std::uint64_t second;
            std::memcpy(&first, sums + b, sizeof first);
            std::memcpy(&second, sums + b + 3, sizeof second);
            first &= THREE_LANES;
            second &= THREE_LANES;
            const std::uint64_t new_first = ((first + left) >> 2) & LOW_BYTES;
            left = ((4 * second + first + left) >> 4) & LOW_BYTES;
            row[b] = static_cast<std::uint8_t>(new_first);
            row[b + 1] = static_cast<std::uint8_t>(new_first >> 16);
            row[b + 2] = static_cast<std::uint8_t>(new_first >> 32);
            row[b + 3] = static_cast<std::uint8_t>(left);
            row[b + 4] = static_cast<std::uint8_t>(left >> 16);
            row[b + 5] = static_cast<std::uint8_t>(left >> 32);
        }
    }
}

}  // namespace old_path
