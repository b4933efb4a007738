// The frame sequence: the two halves of every pass of the frame loop, over the
// saver run's state (saver_state.h).
#pragma once

// The rotation angles' step per advance: the 32-bit float nearest to 0.01.
constexpr float ROTATION_STEP = 0.01f;

// The first half: turn, draw and update the systems that
// Settings.system_count selects (bit 0: one-system frame, bit 1: two-system
// frame, in that order).
void step_frame();

// The second half: show the frame drawn by step_frame, by the trail mode's
// bits in order (None: wait, present, clear; Box: blur, wait, present),
// resetting the depth buffer after each.
void finish_frame();

// Every depth becomes DEPTH_FAR, in the depth buffer that the frames draw
// with: depth_buffer, or packed_scene.depth while the systems are packed.
void reset_frame_depth();

// Each rotation angle in turn gains ROTATION_STEP, rounded to a 32-bit float.
void advance_rotation();

// Packs both systems for the frame loop; afterwards step_frame works on the
// packed copies. True when they could not be packed: the records stay the
// state and step_frame works on them, with the same frames.
bool pack_systems();

// Writes the packed state back into the records and gives the copies back;
// nothing when the systems are not packed.
void unpack_systems();
