// The saver mode: start-up, frame loop and shutdown, once each per run.
#include "app/saver_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame_sequence.h"
#include "app/saver_state.h"
#include "display/display.h"
#include "display/saver_input.h"
#include "particles/particle_system.h"
#include "raster/plot.h"
#include "settings/settings.h"

namespace {

// What the shutdown needs to know of the start-up.
bool display_started = false;
bool display_failed = false;
bool out_of_memory = false;

// One system of PARTICLES_PER_SYSTEM particles seeded from the standard setup
// in the given colour; null when memory ran out.
ParticleSystem* start_system(const EmitterSetup& standard, Rgb colour, SpawnAngles& angles) {
    ParticleSystem* system = create_system(PARTICLES_PER_SYSTEM);
    if (system != nullptr) {
        EmitterSetup setup = standard;
        setup.colour = colour;
        seed_system(system, setup, angles);
    }
    return system;
}

// Both systems are made and seeded whatever system_count holds, system 1
// first, so the random numbers fall the same way in every run. True when
// memory ran out; a system that exists stays for the shutdown to release.
bool start_systems() {
    system1 = start_system(SYSTEM1_SETUP, Settings.colour1, system1_angles);
    if (system1 == nullptr) {
        return true;
    }
    system2 = start_system(SYSTEM2_SETUP, Settings.colour2, system2_angles);
    return system2 == nullptr;
}

// Comes after the display start, which may have moved pixel_format to
// PIXEL_24. True when memory ran out; what was allocated stays for the
// shutdown to release.
bool allocate_buffers() {
    depth_buffer = static_cast<DepthBuffer*>(std::malloc(sizeof(DepthBuffer)));
    if (depth_buffer == nullptr) {
        return true;
    }
    reset_depth(depth_buffer);
    if (Settings.pixel_format & PIXEL_32) {
        back_buffer_32 = static_cast<BackBuffer32*>(std::malloc(sizeof(BackBuffer32)));
        if (back_buffer_32 == nullptr) {
            return true;
        }
        std::memset(back_buffer_32, 0, sizeof(BackBuffer32));
    }
    if (Settings.pixel_format & PIXEL_24) {
        back_buffer_24 = static_cast<BackBuffer24*>(std::malloc(sizeof(BackBuffer24)));
        if (back_buffer_24 == nullptr) {
            return true;
        }
        std::memset(back_buffer_24, 0, sizeof(BackBuffer24));
    }
    return false;
}

void release_systems_and_buffers() {
    free_system(system1);
    system1 = nullptr;
    free_system(system2);
    system2 = nullptr;
    if (Settings.pixel_format & PIXEL_32) {
        std::free(back_buffer_32);
        back_buffer_32 = nullptr;
    }
    if (Settings.pixel_format & PIXEL_24) {
        std::free(back_buffer_24);
        back_buffer_24 = nullptr;
    }
    std::free(depth_buffer);
    depth_buffer = nullptr;
}

}  // namespace

bool start_saver(HINSTANCE instance) {
    display_started = false;
    display_failed = false;
    out_of_memory = start_systems();
    if (out_of_memory) {
        std::fprintf(stderr, "ashfly: out of memory for the particle systems\n");
    }

    // Without its systems the run would only take the screen to give it
    // back, so the display is started only when they exist. A display that
    // fails still lets the buffers be made and released as in any run; its
    // backend has already said on stderr what failed.
    if (!out_of_memory) {
        display_started = true;
        display_failed = init_display(instance);
        if (display_failed) {
            ++QuitRequest;
        }
        out_of_memory = allocate_buffers();
        if (out_of_memory) {
            std::fprintf(stderr, "ashfly: out of memory for the frame buffers\n");
        }
    }
    if (out_of_memory) {
        ++QuitRequest;
    }
    // Packing changes only how the passes walk the systems: unpacked, they
    // walk the records, with the same frames.
    if (!display_failed && !out_of_memory) {
        pack_systems();
    }
    return display_failed || out_of_memory;
}

void run_pass() {
    step_frame();
    finish_frame();
    // A trail byte with neither bit set (a zero-filled file) shows nothing,
    // so finish_frame waited for no vertical blank and the loop would spin a
    // whole core on a black screen. One wait still paces such a pass.
    if ((Settings.trail_mode & (TRAIL_NONE | TRAIL_BOX)) == 0) {
        wait_vertical_blank();
    }
    poll_message(&saver_message, saver_window, 0, 0, PM_REMOVE, &QuitRequest);
}

int end_saver() {
    unpack_systems();
    release_systems_and_buffers();
    if (display_started) {
        release_display();
    }
    display_started = false;
    // A run that could not start ends with 1, so that the host sees the
    // failure, rather than 0 as if the user had ended it.
    if (display_failed || out_of_memory) {
        return 1;
    }
    return static_cast<int>(saver_message.wParam);
}

int run_saver(HINSTANCE instance) {
    read_settings();
    start_saver(instance);
    while (QuitRequest == 0) {
        run_pass();
    }
    return end_saver();
}
