#include "raster/render.h"

#include "raster/plot.h"

namespace {

struct ScreenPoint {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
};

// False for a particle at or behind the viewer's plane.
inline bool project(const Particle* particle, ScreenPoint& point)
{
    const std::int32_t world_x = round_to_int(particle->drift.x + particle->rotated.x);
    const std::int32_t world_y = round_to_int(particle->drift.y + particle->rotated.y);
    const std::int32_t world_z = round_to_int(particle->drift.z + particle->rotated.z);
    if (world_z <= 0) {
        return false;
    }
    const double zf = static_cast<float>(world_z);
    constexpr double focal = FOCAL_LENGTH;
    constexpr double centre_x = SCREEN_WIDTH / 2;
    constexpr double centre_y = SCREEN_HEIGHT / 2;
    point.y = round_to_int(static_cast<float>(static_cast<double>(world_y) * focal / zf + centre_y));
    point.x = round_to_int(static_cast<float>(static_cast<double>(world_x) * focal / zf + centre_x));
    point.z = world_z;
    return true;
}

}  // namespace

void render_system_32(const ParticleSystem* system, BackBuffer32* back, DepthBuffer* depth)
{
    ScreenPoint point;
    for (const Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        if (project(particle, point)) {
            plot_32(back, depth, point.x, point.y, point.z, particle->colour.red, particle->colour.green,
                    particle->colour.blue);
        }
    }
}

void render_system_24(const ParticleSystem* system, BackBuffer24* back, DepthBuffer* depth)
{
    ScreenPoint point;
    for (const Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        if (project(particle, point)) {
            plot_24(back, depth, point.x, point.y, point.z, particle->colour.red, particle->colour.green,
                    particle->colour.blue);
        }
    }
}
