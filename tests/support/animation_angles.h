// Every angle the animation takes a sine or cosine of, with some to spare:
// the whole numbers 0 to 359 that spawns draw; the spawn-curve angles, which
// start at 0 or at pi and gain a setup's angle step per spawn (seeding 8000
// particles carries them past 11 before the first wrap sends them back to 0,
// so they are followed up to 12); and the rotation angles, which start at 0
// and gain ROTATION_STEP per advance until, at 2^18, the step is less than
// half a unit in the last place and the angle stops growing.
#pragma once

#include <vector>

#include "app/frame_sequence.h"
#include "particles/particle_system.h"

inline float sum_of(float a, float b) {
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
}

inline std::vector<float> animation_angles() {
    std::vector<float> angles;
    for (int whole = 0; whole < 360; ++whole) {
        angles.push_back(static_cast<float>(whole));
    }
    for (const EmitterSetup* setup : {&SYSTEM1_SETUP, &SYSTEM2_SETUP}) {
        for (float step : setup->angle_step) {
            for (float angle : {0.0f, 3.1415927f}) {
                for (; angle < 12.0f; angle = sum_of(angle, step)) {
                    angles.push_back(angle);
                }
            }
        }
    }
    for (float angle = 0.0f;;) {
        angles.push_back(angle);
        const float next = sum_of(angle, ROTATION_STEP);
        if (next == angle) {
            break;
        }
        angle = next;
    }
    return angles;
}
