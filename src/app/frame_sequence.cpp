#include "app/frame_sequence.h"

#include <cstring>

#include "app/saver_state.h"
#include "display/display.h"
#include "particles/float_rule.h"
#include "packed/packed_scene.h"
#include "packed/packed_walk.h"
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

static void step_record_frame() {
    if (Settings.system_count & 1) {
        one_system_frame();
    }
    if (Settings.system_count & 2) {
        two_system_frame();
    }
}

bool pack_systems() {
    return pack_scene(system1, system2, depth_buffer, &packed_scene);
}

void unpack_systems() {
    if (!scene_is_packed(&packed_scene)) {
        return;
    }
    unpack_scene(&packed_scene, system1, system2, depth_buffer);
    release_scene(&packed_scene);
}

// One system's turn, drawing and update in one walk of its packed copy, for
// a frame that draws into at most one back buffer.
static void pass_packed(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles) {
    if (Settings.pixel_format & PIXEL_32) {
        pass_packed_system_32(packed, turn, angles, back_buffer_32, packed_scene.depth, &packed_scene.plotted);
    } else if (Settings.pixel_format & PIXEL_24) {
        pass_packed_system_24(packed, turn, angles, back_buffer_24, packed_scene.depth, &packed_scene.plotted);
    } else {
        pass_packed_system_undrawn(packed, turn, angles);
    }
}

// The frames of step_frame on the packed copies. The one-system frame turns,
// draws and updates system 1 as the record walks do. In the two-system frame
// system 1 is drawn and updated before system 2 is turned and drawn: neither
// system reads what the other writes, the plots keep their order in the one
// depth buffer and the respawns theirs in the random numbers, so the frame
// is the same.
static void step_packed_frame() {
    if (Settings.system_count & 1) {
        const RotationAngles turn = rotation_angles;
        advance_rotation();
        pass_packed(&packed_scene.system1, turn, system1_angles);
    }
    if (Settings.system_count & 2) {
        const RotationAngles turn1 = rotation_angles;
        advance_rotation();
        const RotationAngles turn2 = rotation_angles;
        advance_rotation();
        pass_packed(&packed_scene.system1, turn1, system1_angles);
        pass_packed(&packed_scene.system2, turn2, system2_angles);
    }
}

void step_frame() {
    // With both formats' bits set every system is drawn twice into one depth
    // buffer, which a single walk cannot do; the records take such a pass.
    const bool one_format = (Settings.pixel_format & (PIXEL_32 | PIXEL_24)) != (PIXEL_32 | PIXEL_24);
    if (scene_is_packed(&packed_scene) && one_format) {
        step_packed_frame();
        return;
    }
    if (scene_is_packed(&packed_scene)) {
        unpack_scene(&packed_scene, system1, system2, depth_buffer);
        step_record_frame();
        repack_scene(system1, system2, depth_buffer, &packed_scene);
        return;
    }
    step_record_frame();
}

void reset_frame_depth() {
    if (scene_is_packed(&packed_scene)) {
        reset_packed_depth(packed_scene.depth);
    } else {
        reset_depth(depth_buffer);
    }
}

// After a frame shown with trail None: the back buffers black and the depths
// far again. Where the walks' marks (packed/plot_marks.h) hold every pixel
// and depth drawn since, only the marked places are put back; otherwise (the
// record walks mark nothing) every buffer is filled whole. They come out the
// same.
static void clear_after_frame() {
    PlotMarks* marks = scene_is_packed(&packed_scene) ? &packed_scene.plotted : nullptr;
    const std::uint8_t formats = Settings.pixel_format & (PIXEL_32 | PIXEL_24);
    const bool one_format = formats == PIXEL_32 || formats == PIXEL_24;
    if (marks != nullptr && marks->every_pixel && marks->every_depth && one_format) {
        if (Settings.pixel_format & PIXEL_32) {
            clear_marked_32(back_buffer_32, packed_scene.depth, marks);
        } else {
            clear_marked_24(back_buffer_24, packed_scene.depth, marks);
        }
        return;
    }
    if (Settings.pixel_format & PIXEL_32) {
        std::memset(back_buffer_32, 0, sizeof(BackBuffer32));
    }
    if (Settings.pixel_format & PIXEL_24) {
        std::memset(back_buffer_24, 0, sizeof(BackBuffer24));
    }
    reset_frame_depth();
    if (marks != nullptr) {
        plot_marks_cleared(marks, true);
    }
}

// After a frame shown with Box trails: the depths far again, put back where
// the marks hold every depth drawn since, else filled whole.
static void reset_depth_after_blur() {
    if (!scene_is_packed(&packed_scene)) {
        reset_depth(depth_buffer);
        return;
    }
    if (packed_scene.plotted.every_depth) {
        reset_marked_depth(packed_scene.depth, &packed_scene.plotted);
    } else {
        reset_packed_depth(packed_scene.depth);
        plot_marks_cleared(&packed_scene.plotted, false);
    }
}

// A blur writes every pixel of the back buffer.
static void blurred() {
    if (scene_is_packed(&packed_scene)) {
        packed_scene.plotted.every_pixel = false;
    }
}

void finish_frame() {
    // Each back buffer is cleared after its present; a clear touches no
    // other buffer, so both are presented first and then cleared.
    if (Settings.trail_mode & TRAIL_NONE) {
        wait_vertical_blank();
        if (Settings.pixel_format & PIXEL_32) {
            present_32(back_buffer_32);
        }
        if (Settings.pixel_format & PIXEL_24) {
            present_24(back_buffer_24);
        }
        clear_after_frame();
    }
    if (Settings.trail_mode & TRAIL_BOX) {
        if (Settings.pixel_format & PIXEL_32) {
            blur_32(back_buffer_32);
            blurred();
            wait_vertical_blank();
            present_32(back_buffer_32);
        }
        if (Settings.pixel_format & PIXEL_24) {
            blur_24(back_buffer_24);
            blurred();
            wait_vertical_blank();
            present_24(back_buffer_24);
        }
        reset_depth_after_blur();
    }
}
