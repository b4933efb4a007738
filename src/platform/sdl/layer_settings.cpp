// The SDL screen's settings for testing and measuring (ASHFLY_SDL_*): a value
// the layer does not know is left for the default, and said once, so that a
// mistyped setting is never taken for one that works.
#include <cstdio>
#include <cstring>

#include "platform/sdl/screen.h"

namespace {

const int MOST_SETTINGS = 8;
const char* reported[MOST_SETTINGS];
int reported_count = 0;

}  // namespace

void report_unknown_setting(const char* name, const char* value, const char* known) {
    for (int i = 0; i < reported_count; ++i) {
        if (std::strcmp(reported[i], name) == 0) {
            return;
        }
    }
    if (reported_count < MOST_SETTINGS) {
        reported[reported_count++] = name;
    }
    std::fprintf(stderr, "ashfly: %s=%s ignored: it takes %s\n", name, value, known);
}
