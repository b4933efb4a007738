// Timing figures of a desktop screen, for measuring (timing.cpp says what
// they are and when they are printed). No library: both desktop screens
// call it around their presents, waits and polls.
#pragma once

// The parts of a frame whose processor time the figures show apart.
enum TimingPart { TIMING_PRESENT, TIMING_WAIT, TIMING_POLL, TIMING_PARTS };

// At DirectDrawCreate: reads ASHFLY_SDL_TIMING.
void timing_started();
void timing_begins(TimingPart part);
void timing_ends(TimingPart part);
// After each present; renderer names what drew it, in the first line.
void timing_presented(const char* renderer);
void timing_released();
