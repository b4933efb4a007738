// The program's one pseudo-random source.
//
// A linear congruential generator on an unsigned 32-bit state that is 1 when
// the process starts and is never reseeded, so every run draws the same
// sequence. Only spawns draw numbers, four per spawn.
#pragma once

#include <cstdint>

// state = state * 214013 + 2531011 (mod 2^32); returns bits 16 to 30 of the
// new state, 0 to 32767. From a fresh process: 41, 18467, 6334, 26500, ...
std::int32_t next_random();

// For tests and tools only: back to the state of a fresh process.
void restart_random();
