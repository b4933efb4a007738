// Timing figures of the desktop screens, for measuring (timing.cpp says what
// they are and when they are printed): the shared DirectDraw object and pump
// call it around every present, wait and poll.
#pragma once

// The parts of a frame whose processor time the figures show apart.
enum TimingPart { TIMING_PRESENT, TIMING_WAIT, TIMING_POLL, TIMING_PARTS };

// At DirectDrawCreate: reads ASHFLY_TIMING.
void timing_started();
void timing_begins(TimingPart part);
void timing_ends(TimingPart part);
// After each present; renderer names what drew it, in the first line.
void timing_presented(const char* renderer);
void timing_released();
