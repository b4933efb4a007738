// Drawing a particle system: each particle, in chain order, becomes at most
// one depth-tested pixel in its current colour.
//
// The world position is drift + rotated, each axis summed in single precision
// and rounded to an integer X, Y, Z. A particle with Z of 0 or less is not
// drawn; otherwise it is projected through a pinhole at the origin looking
// along +Z to (X * 250 / Z + 256, Y * 250 / Z + 192), computed in double
// precision, rounded to a 32-bit float, then to an integer, and plotted with
// depth Z. Larger Y is further down. The particles are only read.
#pragma once

#include "particles/particle.h"
#include "raster/buffers.h"

void render_system_32(const ParticleSystem* system, BackBuffer32* back, DepthBuffer* depth);
void render_system_24(const ParticleSystem* system, BackBuffer24* back, DepthBuffer* depth);
