// The saver mode from start to shutdown.
#pragma once

#include "platform/win32.h"

// Loads the settings, builds and seeds both systems, starts the display,
// allocates the buffers, runs the frame loop until QuitRequest is raised,
// releases everything in order and returns the exit code.
int run_saver(HINSTANCE instance);

// The second half of a pass: show the frame drawn by step_frame, by the trail
// mode's bits in order (None: wait, present, clear; Box: blur, wait, present),
// resetting the depth buffer after each.
void finish_frame();
