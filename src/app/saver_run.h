// The saver mode, from start to shutdown, in three steps around the frame
// loop: start_saver, run_pass while QuitRequest is 0, end_saver. The frame
// tool, the benchmarks and the tests run these same steps over the capturing
// screen.
#pragma once

#include "platform/win32.h"

// read_settings, start_saver, the passes until QuitRequest is raised,
// end_saver; returns end_saver's exit code.
int run_saver(HINSTANCE instance);

// Builds and seeds both systems from Settings, starts the display and
// allocates the buffers, in that order. True when the run cannot go on (the
// display failed or memory ran out, said on stderr): QuitRequest is then
// raised, and what was made stays for end_saver to release.
bool start_saver(HINSTANCE instance);

// One pass of the frame loop: step_frame, finish_frame, then one poll, which
// may raise QuitRequest. A pass whose trail mode has neither bit, and so shows
// nothing, still waits for one vertical blank. Allocates nothing.
void run_pass();

// Releases system 1, system 2, the back buffer, the depth buffer and the
// display, in that order. The exit code: 1 when start_saver failed, else the
// wParam of the last message the poll took.
int end_saver();
