// The first half of every pass of the frame loop: turn, draw and update the
// systems that Settings.system_count selects (bit 0: one-system frame, bit 1:
// two-system frame, in that order).
#pragma once

void step_frame();

// Each rotation angle in turn gains ROTATION_STEP, rounded to a 32-bit float.
void advance_rotation();
