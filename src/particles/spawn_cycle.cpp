#include "particles/spawn_cycle.h"

#include <cstring>

#include "particles/float_rule.h"

namespace {

// The round for one step, made at the first respawn that needs it. A step
// that gives no round keeps length 0.
struct CycleValue {
    float angle;
    float sine;
    float cosine;
};

struct SpawnCycle {
    bool made;
    float step;
    std::int32_t length;
    CycleValue value[SPAWN_CYCLE_LIMIT];
};

SpawnCycle cycle;

bool same_bits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

void make_cycle(float step) {
    cycle.made = true;
    cycle.step = step;
    cycle.length = 0;
    float angle = 0.0f;
    for (std::int32_t length = 0; length < SPAWN_CYCLE_LIMIT; ++length) {
        cycle.value[length] = {angle, sine_rounded(angle), cosine_rounded(angle)};
        const float next = add_rounded(angle, step);
        if (!(next < SPAWN_ANGLE_WRAP)) {
            cycle.length = length + 1;
            return;
        }
        if (!(next > angle)) {
            return;
        }
        angle = next;
    }
}

// The place of angle in the round, or -1. The round's values rise.
std::int32_t find_in_cycle(float angle) {
    std::int32_t low = 0;
    std::int32_t high = cycle.length - 1;
    while (low <= high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (cycle.value[middle].angle < angle) {
            low = middle + 1;
        } else if (cycle.value[middle].angle > angle) {
            high = middle - 1;
        } else {
            return same_bits(cycle.value[middle].angle, angle) ? middle : -1;
        }
    }
    return -1;
}

}  // namespace

SpawnSines cycle_spawn_sines(const SpawnAngles& angles, const float angle_step[3], std::int32_t& cursor) {
    const float step = angle_step[0];
    if (!same_bits(angles.y_angle, angles.x_angle) || !same_bits(angles.z_angle, angles.x_angle) ||
        !same_bits(angle_step[1], step) || !same_bits(angle_step[2], step)) {
        return spawn_sines(angles);
    }
    // One round is kept, for the first step that asks: the saver's systems
    // share theirs.
    if (!cycle.made) {
        make_cycle(step);
    }
    if (!same_bits(cycle.step, step)) {
        return spawn_sines(angles);
    }
    std::int32_t place = cursor;
    if (place < 0 || place >= cycle.length || !same_bits(cycle.value[place].angle, angles.x_angle)) {
        place = find_in_cycle(angles.x_angle);
        if (place < 0) {
            return spawn_sines(angles);
        }
    }
    cursor = place + 1 < cycle.length ? place + 1 : 0;
    const CycleValue& value = cycle.value[place];
    return {value.sine, value.cosine, value.sine};
}
