// The desktop screens' settings; settings.h lists them.
#include "platform/desktop/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Room for one entry per variable name that can be reported. The readers below use seven:
// ASHFLY_SCREEN, plus a new and an older name for each of the other three. A name that found the
// table full would be printed again on every read.
const int MOST_SETTINGS = 8;
// Holds the pointers themselves, not copies, so a name passed in must outlive the run; the
// callers' string literals do.
const char* reported[MOST_SETTINGS];
int reported_count = 0;

// Repeats are matched on the variable's name alone, so a second bad value under the same name
// stays silent.
void report_unknown_value(const char* name, const char* value, const char* known) {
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

// A setting's value under its name, else under its older name; nullptr when
// neither is set or both are empty. *read_from gets the variable it came from.
const char* setting_value(const char* name, const char* older_name, const char** read_from) {
    *read_from = name;
    // An empty new name falls through to the older one, but a mistyped one does not:
    // ASHFLY_SCALER=shrp hides ASHFLY_SDL_SCALER=nearest and gets reported.
    for (const char* candidate : {name, older_name}) {
        const char* value = candidate != nullptr ? std::getenv(candidate) : nullptr;
        if (value != nullptr && value[0] != '\0') {
            *read_from = candidate;
            return value;
        }
    }
    return nullptr;
}

bool is(const char* value, const char* word) {
    return value != nullptr && std::strcmp(value, word) == 0;
}

}  // namespace

ScreenAsked screen_setting() {
    const char* name = nullptr;
    const char* value = setting_value("ASHFLY_SCREEN", nullptr, &name);
    if (value == nullptr) {
        return SCREEN_ASKED_NONE;
    }
    if (is(value, "wayland")) {
        return SCREEN_ASKED_WAYLAND;
    }
    // The match is exact, case included: "X11" is reported and counts as unset.
    if (is(value, "x11")) {
        return SCREEN_ASKED_X11;
    }
    report_unknown_value(name, value, "wayland or x11 (unset, the session decides)");
    return SCREEN_ASKED_NONE;
}

ScalerSetting scaler_setting(bool sdl_stretch_offered) {
    const char* name = nullptr;
    const char* value = setting_value("ASHFLY_SCALER", "ASHFLY_SDL_SCALER", &name);
    ScalerSetting setting = {SCALER_SHARP, false};
    if (sdl_stretch_offered && is(value, "sdl")) {
        // The stretch is nearest-neighbour too, so the scaler field agrees with it.
        setting = ScalerSetting{SCALER_NEAREST, true};
    } else if (value != nullptr && !scaler_named(value, &setting.scaler)) {
        report_unknown_value(name, value,
                             sdl_stretch_offered ? "sharp, nearest, integer or sdl" : "sharp, nearest or integer");
    }
    return setting;
}

long timing_setting() {
    const char* name = nullptr;
    const char* value = setting_value("ASHFLY_TIMING", "ASHFLY_SDL_TIMING", &name);
    if (value == nullptr) {
        return 0;
    }
    char* end = nullptr;
    long frames = std::strtol(value, &end, 10);
    // "abc" leaves end at value, "12x" leaves it at the x, and "-5" parses but is negative; "0"
    // passes and means none, unreported.
    if (end == value || *end != '\0' || frames < 0) {
        report_unknown_value(name, value, "a whole number of frames");
        return 0;
    }
    return frames;
}

X11Renderer x11_renderer_setting() {
    const char* name = nullptr;
    const char* value = setting_value("ASHFLY_X11_RENDERER", "ASHFLY_SDL_RENDERER", &name);
    if (is(value, "software")) {
        return X11_RENDERER_SOFTWARE;
    }
    if (is(value, "accelerated")) {
        return X11_RENDERER_ACCELERATED;
    }
    // An unset variable fails both matches above, as is() accepts nullptr, and must not be
    // reported.
    if (value != nullptr) {
        report_unknown_value(name, value, "software or accelerated");
    }
    return X11_RENDERER_CHOSEN;
}
