// The per-frame motion of a particle system: the shared turn of the scene and
// the simulation step. Both walk the chain from the head's next, in order.
#pragma once

#include "particles/particle.h"

// Turns every particle's local offset by the three angles, about Z, then X,
// then Y, into rotated; changes nothing else. The six sines and cosines are
// taken once per call.
void rotate_system(ParticleSystem* system, RotationAngles angles);

// Moves every particle by its velocity, swings its radii between their bounds
// (a step reverses at or beyond a bound, the radius is never clamped), fades
// each colour channel by one step down to 0, ages it by one frame and
// respawns it at the system's spawn angles when its life reaches 0 or less.
void update_system(ParticleSystem* system, SpawnAngles& angles);
