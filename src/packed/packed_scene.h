// The saver's two particle systems and its depth buffer, packed for the frame
// loop (packed/packed_system.h, packed/packed_depth.h) and back.
//
// While a scene is packed it holds the state: the systems' records and the
// depth buffer it was packed from wait, neither read nor written, until it is
// unpacked.
#pragma once

#include "packed/packed_depth.h"
#include "packed/packed_system.h"
#include "packed/plot_marks.h"
#include "raster/buffers.h"

struct PackedScene {
    PackedSystem system1;
    PackedSystem system2;
    PackedDepth* depth;  // a null pointer while not packed
    PlotMarks plotted;
};

// Whether the scene holds the state: it has its depth buffer exactly then.
inline bool scene_is_packed(const PackedScene* scene) {
    return scene->depth != nullptr;
}

// Packs both systems and the depth buffer into scene, which must be empty
// (not packed), with plot marks that make no promise yet. True when they cannot be packed (two systems that are one, a
// buffer missing, no memory, particles whose shared fields differ, a depth
// the packed buffer cannot hold): scene stays empty and the records stay the
// state.
bool pack_scene(const ParticleSystem* system1, const ParticleSystem* system2, const DepthBuffer* depth,
                PackedScene* scene);

// Writes a packed scene's state back into the records and the depth buffer;
// the scene keeps its blocks, for repack_scene or release_scene.
void unpack_scene(const PackedScene* scene, ParticleSystem* system1, ParticleSystem* system2, DepthBuffer* depth);

// Packs the records and the depth buffer again into the scene's own blocks,
// after they were worked on; the plot marks' promises are withdrawn, as the
// record walks mark nothing. True when they do not fit them: the scene is
// released then, and the records are the state.
bool repack_scene(const ParticleSystem* system1, const ParticleSystem* system2, const DepthBuffer* depth,
                  PackedScene* scene);

// Gives back everything the scene holds; it is empty afterwards. An empty
// scene is let be.
void release_scene(PackedScene* scene);
