/*
 * Defines the state the saver run shares, all null or zero at first except system 2's second spawn
 * angle, pi.
 */
#include "app/saver_state.h"

ParticleSystem* system1 = nullptr;
ParticleSystem* system2 = nullptr;
SpawnAngles system1_angles = {0.0f, 0.0f, 0.0f};
SpawnAngles system2_angles = {0.0f, 3.1415927f, 0.0f};
RotationAngles rotation_angles = {0.0f, 0.0f, 0.0f};

PackedScene packed_scene = {};

DepthBuffer* depth_buffer = nullptr;
BackBuffer32* back_buffer_32 = nullptr;
BackBuffer24* back_buffer_24 = nullptr;
