// The desktop screens' settings for testing and measuring: a value the
// screen does not know is left for the default, and said once, so that a
// mistyped setting is never taken for one that works.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/settings.h"

namespace {

const int MOST_SETTINGS = 8;
const char* reported[MOST_SETTINGS];
int reported_count = 0;

}  // namespace

const char* scaler_setting(const char** name) {
    static const char* const names[] = {"ASHFLY_SCALER", "ASHFLY_SDL_SCALER"};
    for (const char* candidate : names) {
        const char* value = std::getenv(candidate);
        if (value != nullptr && value[0] != '\0') {
            *name = candidate;
            return value;
        }
    }
    *name = "ASHFLY_SCALER";
    return nullptr;
}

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
