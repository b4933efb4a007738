// The frame loop's steps as they were before the packed walks (old_path.cpp).
#pragma once

#include "particles/particle.h"
#include "raster/buffers.h"

namespace old_path {

void rotate_system(ParticleSystem* system, RotationAngles angles);
void update_system(ParticleSystem* system, SpawnAngles& angles);
void render_system_32(const ParticleSystem* system, BackBuffer32* back, DepthBuffer* depth);
void render_system_24(const ParticleSystem* system, BackBuffer24* back, DepthBuffer* depth);
void blur_32(BackBuffer32* back);
void blur_24(BackBuffer24* back);

}  // namespace old_path
