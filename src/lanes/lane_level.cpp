/*
 * Settles one lane level for the whole program. The first request probes the processor, caps the
 * result by ASHFLY_LANES and keeps it in a function-local static. The chosen level starts from
 * that offer, and choose_lane_level may move it but refuses anything higher.
 */
#include "lanes/lane_level.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by LaneLevel, so the order must follow the enum.
const char* const LEVEL_NAMES[] = {"portable", "sse2", "ssse3", "avx2"};

LaneLevel processor_level() {
#if defined(ASHFLY_LANES_AVX2)
    // The first call may come during static initialisation, before the
    // feature bits are read.
    __builtin_cpu_init();
    // The highest level is tested first, since a processor with AVX2 reports SSSE3 too.
    if (__builtin_cpu_supports("avx2")) {
        return LANES_AVX2;
    }
    if (__builtin_cpu_supports("ssse3")) {
        return LANES_SSSE3;
    }
#endif
#if defined(ASHFLY_LANES_SSE2)
    return LANES_SSE2;
#else
    return LANES_PORTABLE;
#endif
}

LaneLevel probe() {
    const LaneLevel here = processor_level();
    const char* setting = std::getenv("ASHFLY_LANES");
    LaneLevel cap = here;
    // An unknown name leaves cap untouched, so the processor's own level stands.
    if (setting != nullptr && !lane_level_named(setting, &cap)) {
        std::fprintf(stderr, "ashfly: ASHFLY_LANES=%s ignored: it takes portable, sse2, ssse3 or avx2\n", setting);
    }
    // With avx2 named on an SSSE3 machine, cap is 3 and here is 2, so 2 is returned.
    return cap < here ? cap : here;
}

LaneLevel& chosen() {
    static LaneLevel level = lane_level_offered();
    return level;
}

}  // namespace

LaneLevel lane_level_offered() {
    static const LaneLevel offered = probe();
    return offered;
}

LaneLevel lane_level_chosen() {
    return chosen();
}

bool choose_lane_level(LaneLevel level) {
    if (level > lane_level_offered()) {
        return true;
    }
    chosen() = level;
    return false;
}

bool lane_level_named(const char* name, LaneLevel* level) {
    if (name == nullptr) {
        return false;
    }
    for (int i = LANES_PORTABLE; i <= LANES_AVX2; ++i) {
        if (std::strcmp(name, LEVEL_NAMES[i]) == 0) {
            *level = static_cast<LaneLevel>(i);
            return true;
        }
    }
    return false;
}

const char* lane_level_name(LaneLevel level) {
    return LEVEL_NAMES[level];
}
