#include "app/frame_sequence.h"

#include <cstring>

#include "app/saver_state.h"
#include "display/display.h"
#include "particles/float_rule.h"
#include "particles/motion.h"
#include "raster/blur.h"
#include "raster/plot.h"
#include "raster/render.h"
#include "settings/settings.h"

void advance_rotation() {
    rotation_angles.x_angle = add_rounded(rotation_angles.x_angle, ROTATION_STEP);
    rotation_angles.y_angle = add_rounded(rotation_angles.y_angle, ROTATION_STEP);
    rotation_angles.z_angle = add_rounded(rotation_angles.z_angle, ROTATION_STEP);
}

// The drawing steps test the pixel format bit by bit, 32 bits first.
static void render_system(const ParticleSystem* system) {
    if (Settings.pixel_format & PIXEL_32) {
        render_system_32(system, back_buffer_32, depth_buffer);
    }
    if (Settings.pixel_format & PIXEL_24) {
        render_system_24(system, back_buffer_24, depth_buffer);
    }
}

static void one_system_frame() {
    rotate_system(system1, rotation_angles);
    advance_rotation();
    render_system(system1);
    update_system(system1, system1_angles);
}

// Both systems are turned before either is drawn, and both drawn before
// either is updated; system 2 turns one step ahead of system 1.
static void two_system_frame() {
    rotate_system(system1, rotation_angles);
    advance_rotation();
    rotate_system(system2, rotation_angles);
    advance_rotation();
    if (Settings.pixel_format & PIXEL_32) {
        render_system_32(system1, back_buffer_32, depth_buffer);
        render_system_32(system2, back_buffer_32, depth_buffer);
    }
    if (Settings.pixel_format & PIXEL_24) {
        render_system_24(system1, back_buffer_24, depth_buffer);
        render_system_24(system2, back_buffer_24, depth_buffer);
    }
    update_system(system1, system1_angles);
    update_system(system2, system2_angles);
}

void step_frame() {
    if (Settings.system_count & 1) {
        one_system_frame();
    }
    if (Settings.system_count & 2) {
        two_system_frame();
    }
}

void finish_frame() {
    if (Settings.trail_mode & TRAIL_NONE) {
        wait_vertical_blank();
        if (Settings.pixel_format & PIXEL_32) {
            present_32(back_buffer_32);
            std::memset(back_buffer_32, 0, sizeof(BackBuffer32));
        }
        if (Settings.pixel_format & PIXEL_24) {
            present_24(back_buffer_24);
            std::memset(back_buffer_24, 0, sizeof(BackBuffer24));
        }
        reset_depth(depth_buffer);
    }
    if (Settings.trail_mode & TRAIL_BOX) {
        if (Settings.pixel_format & PIXEL_32) {
            blur_32(back_buffer_32);
            wait_vertical_blank();
            present_32(back_buffer_32);
        }
        if (Settings.pixel_format & PIXEL_24) {
            blur_24(back_buffer_24);
            wait_vertical_blank();
            present_24(back_buffer_24);
        }
        reset_depth(depth_buffer);
    }
}
