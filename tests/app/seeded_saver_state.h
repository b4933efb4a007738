// The saver run's state (app/saver_state.h) as the start-up leaves it, in
// small: both systems seeded from the standard setups at the start-up's
// angles, the depth buffer reset and both back buffers zeroed, so that a
// test can step frames in either pixel format; and everything given back
// afterwards, the turn and Settings as they were.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "app/saver_state.h"
#include "particles/particle_system.h"
#include "particles/random.h"
#include "raster/plot.h"
#include "settings/settings.h"

struct SystemSeed {
    Rgb colour;
    std::int32_t life_range;  // 0: the standard setup's
};

// count particles a system, from a restarted random source. Settings are
// left as they are.
inline void seed_saver_state(int count, SystemSeed seed1, SystemSeed seed2) {
    restart_random();
    system1_angles = {0.0f, 0.0f, 0.0f};
    system2_angles = {0.0f, 3.1415927f, 0.0f};
    rotation_angles = {0.0f, 0.0f, 0.0f};
    system1 = create_system(count);
    system2 = create_system(count);
    ASSERT_NE(system1, nullptr);
    ASSERT_NE(system2, nullptr);
    EmitterSetup setup = SYSTEM1_SETUP;
    setup.colour = seed1.colour;
    setup.life_range = seed1.life_range != 0 ? seed1.life_range : setup.life_range;
    seed_system(system1, setup, system1_angles);
    setup = SYSTEM2_SETUP;
    setup.colour = seed2.colour;
    setup.life_range = seed2.life_range != 0 ? seed2.life_range : setup.life_range;
    seed_system(system2, setup, system2_angles);
    depth_buffer = static_cast<DepthBuffer*>(std::malloc(sizeof(DepthBuffer)));
    back_buffer_32 = static_cast<BackBuffer32*>(std::calloc(1, sizeof(BackBuffer32)));
    back_buffer_24 = static_cast<BackBuffer24*>(std::calloc(1, sizeof(BackBuffer24)));
    ASSERT_TRUE(depth_buffer != nullptr && back_buffer_32 != nullptr && back_buffer_24 != nullptr);
    reset_depth(depth_buffer);
}

inline void release_saver_state(const SettingsRecord& settings_before) {
    free_system(system1);
    free_system(system2);
    system1 = system2 = nullptr;
    std::free(depth_buffer);
    std::free(back_buffer_32);
    std::free(back_buffer_24);
    depth_buffer = nullptr;
    back_buffer_32 = nullptr;
    back_buffer_24 = nullptr;
    rotation_angles = {0.0f, 0.0f, 0.0f};
    Settings = settings_before;
}
