#include "raster/render.h"

#include "particles/float_rule.h"
#include "raster/plot.h"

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
    constexpr double centre_x = SCREEN_CENTRE_X;
    constexpr double centre_y = SCREEN_CENTRE_Y;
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
