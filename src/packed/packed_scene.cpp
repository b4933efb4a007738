/*
 * Carries the frame loop's state between the particle records with their DepthBuffer and one
 * PackedScene. pack_scene allocates the packed copy, unpack_scene writes it back without freeing
 * it, and repack_scene refills the same memory. A failure while packing or repacking releases what
 * the scene holds, so no half-packed scene remains.
 */
#include "packed/packed_scene.h"

#include <cstdlib>

bool pack_scene(const ParticleSystem* system1, const ParticleSystem* system2, const DepthBuffer* depth,
                PackedScene* scene) {
    *scene = {};
    if (system1 == nullptr || system2 == nullptr || system1 == system2 || depth == nullptr) {
        return true;
    }
    if (pack_system(system1, &scene->system1)) {
        return true;
    }
    if (pack_system(system2, &scene->system2)) {
        release_scene(scene);
        return true;
    }
    scene->depth = static_cast<PackedDepth*>(std::malloc(sizeof(PackedDepth)));
    // free accepts a null pointer, so release_scene serves a failed allocation as well as a depth
    // that cannot be packed.
    if (scene->depth == nullptr || pack_depth(depth, scene->depth)) {
        release_scene(scene);
        return true;
    }
    plot_marks_start(&scene->plotted);
    return false;
}

void unpack_scene(const PackedScene* scene, ParticleSystem* system1, ParticleSystem* system2, DepthBuffer* depth) {
    unpack_system(&scene->system1, system1);
    unpack_system(&scene->system2, system2);
    unpack_depth(scene->depth, depth);
}

bool repack_scene(const ParticleSystem* system1, const ParticleSystem* system2, const DepthBuffer* depth,
                  PackedScene* scene) {
    // The tests stop at the first failure, so some blocks may already be refilled; dropping them
    // loses nothing, as the records were only read.
    if (repack_system(system1, &scene->system1) || repack_system(system2, &scene->system2) ||
        pack_depth(depth, scene->depth)) {
        release_scene(scene);
        return true;
    }
    scene->plotted.every_depth = false;
    scene->plotted.every_pixel = false;
    return false;
}

void release_scene(PackedScene* scene) {
    release_packed_system(&scene->system1);
    release_packed_system(&scene->system2);
    std::free(scene->depth);
    scene->depth = nullptr;
}
