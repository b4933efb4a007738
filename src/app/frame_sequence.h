// The first half of every pass of the frame loop: turn, draw and update the
// systems that Settings.system_count selects (bit 0: one-system frame, bit 1:
// two-system frame, in that order).
#pragma once

// The rotation angles' step per advance: the 32-bit float nearest to 0.01.
constexpr float ROTATION_STEP = 0.01f;

void step_frame();

// Each rotation angle in turn gains ROTATION_STEP, rounded to a 32-bit float.
void advance_rotation();
