// The update as it was before the packed walks (old_path.cpp); the rest of
// the old path is the system's own record walks.
#pragma once

#include "particles/particle.h"
#include "raster/buffers.h"

namespace old_path {

void update_system(ParticleSystem* system, SpawnAngles& angles);

}  // namespace old_path
