// The record walks' update with a respawn that takes every sine and cosine
// anew, as the plain form describes it (record_walks.cpp), for the
// benchmarks only; the rest of the record walks is the system's own.
#pragma once

#include "particles/particle.h"
#include "raster/buffers.h"

namespace record_walks {

void update_system(ParticleSystem* system, SpawnAngles& angles);

}  // namespace record_walks
