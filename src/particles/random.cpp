/*
 * Keeps one shared state, so an extra draw anywhere shifts all later ones.
 */
#include "particles/random.h"

static std::uint32_t random_state = 1;

std::int32_t next_random() {
    random_state = random_state * 214013u + 2531011u;
    return static_cast<std::int32_t>((random_state >> 16) & 0x7FFFu);
}

void restart_random() {
    random_state = 1;
}
