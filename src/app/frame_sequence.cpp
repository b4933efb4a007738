#include "app/frame_sequence.h"

#include "app/saver_state.h"
#include "particles/motion.h"
#include "raster/render.h"
#include "settings/settings.h"

void advance_rotation()
{
    rotation_angles.x_angle = static_cast<float>(static_cast<double>(rotation_angles.x_angle) + ROTATION_STEP);
    rotation_angles.y_angle = static_cast<float>(static_cast<double>(rotation_angles.y_angle) + ROTATION_STEP);
    rotation_angles.z_angle = static_cast<float>(static_cast<double>(rotation_angles.z_angle) + ROTATION_STEP);
}

// The drawing steps test the pixel format bit by bit, 32 bits first.
static void render_system(const ParticleSystem* system)
{
    if (Settings.pixel_format & PIXEL_32) {
        render_system_32(system, back_buffer_32, depth_buffer);
    }
    if (Settings.pixel_format & PIXEL_24) {
        render_system_24(system, back_buffer_24, depth_buffer);
    }
}

static void one_system_frame()
{
    rotate_system(system1, rotation_angles);
    advance_rotation();
    render_system(system1);
    update_system(system1, system1_angles);
}

// Both systems are turned before either is drawn, and both drawn before
// either is updated; system 2 turns one step ahead of system 1.
static void two_system_frame()
{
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

void step_frame()
{
    if (Settings.system_count & 1) {
        one_system_frame();
    }
    if (Settings.system_count & 2) {
        two_system_frame();
    }
}
