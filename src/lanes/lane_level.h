// Which lanes the vector routines compute in: one probe of the processor for
// the whole program, and one setting to force a lower level.
//
// The levels rise in order, each including the ones below it:
//   LANES_PORTABLE  one value at a time in plain C++, on any machine
//   LANES_SSE2      16-byte lanes (every x86-64, and the 32-bit Windows build)
//   LANES_SSSE3     SSE2 and the byte shuffle
//   LANES_AVX2      32-byte lanes
// Every level gives the same frames and the same particles, to the bit.
//
// Each routine with lanes keeps a table of its forms: it fills the table with
// the portable forms first, then overwrites the entries that the chosen level
// allows, so one probe decides for all of them.
//
// The environment variable ASHFLY_LANES ("portable", "sse2", "ssse3", "avx2")
// caps the level at start-up, for tests and for processors that misreport
// what they have; a level above what the build and the processor offer
// leaves the best there is, and so does another name, said once on stderr.
#pragma once

// The forms this build compiles. SSE2 is in the build's own flags (x86-64,
// and -msse2 on 32-bit x86); the SSSE3 and AVX2 forms sit in files of their
// own, compiled with -mssse3 or -mavx2 (a file named *_ssse3.cpp or
// *_avx2.cpp), and are chosen at run time, on x86-64.
#if defined(__SSE2__)
#define ASHFLY_LANES_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define ASHFLY_LANES_SSSE3 1
#define ASHFLY_LANES_AVX2 1
#endif

enum LaneLevel { LANES_PORTABLE, LANES_SSE2, LANES_SSSE3, LANES_AVX2 };

// The best level the build and the processor offer, within ASHFLY_LANES;
// the processor is probed and the variable read once, at the first call.
LaneLevel lane_level_offered();

// The level the routines compute in: lane_level_offered() unless
// choose_lane_level picked another.
LaneLevel lane_level_chosen();

// For the tests and the benchmarks, which compare the levels: true, with
// nothing changed, when the level is above lane_level_offered().
bool choose_lane_level(LaneLevel level);

// The level ASHFLY_LANES names; false for any other name.
bool lane_level_named(const char* name, LaneLevel* level);

// The name of a level, as ASHFLY_LANES spells it.
const char* lane_level_name(LaneLevel level);

// A routine's table for the level chosen now: table_at(level) on first use,
// and again whenever the chosen level has changed. Each routine's own
// accessor returns it (blur_lanes, block_lanes, scaler_lanes).
template <typename Table, Table (*table_at)(LaneLevel)>
const Table& lanes_table() {
    static Table table;
    static int filled_for = -1;
    const LaneLevel level = lane_level_chosen();
    if (filled_for != level) {
        table = table_at(level);
        filled_for = level;
    }
    return table;
}
