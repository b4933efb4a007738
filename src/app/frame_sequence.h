// The first half of every pass of the frame loop: turn, draw and update the
// systems that Settings.system_count selects (bit 0: one-system frame, bit 1:
// two-system frame, in that order).
#pragma once

// The rotation angles' step per advance: the 32-bit float nearest to 0.01.
constexpr float ROTATION_STEP = 0.01f;

void step_frame();

// Each rotation angle in turn gains ROTATION_STEP, rounded to a 32-bit float.
void advance_rotation();

// Packs both systems for the frame loop; afterwards step_frame works on the
// packed copies. True when they could not be packed: the records stay the
// state and step_frame works on them, with the same frames.
bool pack_systems();

// Writes the packed state back into the records and gives the copies back;
// nothing when the systems are not packed.
void unpack_systems();
