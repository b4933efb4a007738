// The desktop screens' settings: the new names, the older ones still read
// where the new is unset, and the one line for a value a setting does not
// take. Each case in a fresh child, as each setting is said once a process.
#include "platform/desktop/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../support/child_stderr.h"

namespace {

// Reads the scaler, timing and renderer settings from an environment built for each case, and
// checks both the values and the text on stderr. Each case runs in a child that first clears the
// settings, then sets one or two of them and asks for each. The child is needed because a refused
// value is reported once a process: in a shared one, an earlier case could silence a later one.
void clear_settings() {
    // Old and new names both go, since the child starts with the environment of whoever runs the
    // tests. An ASHFLY_SCALER left there would win over the ASHFLY_SDL_SCALER that a case sets.
    for (const char* name : {"ASHFLY_SCREEN", "ASHFLY_SCALER", "ASHFLY_SDL_SCALER", "ASHFLY_TIMING",
                             "ASHFLY_SDL_TIMING", "ASHFLY_X11_RENDERER", "ASHFLY_SDL_RENDERER"}) {
        unsetenv(name);
    }
}

// One variable to set. A null name, as {} gives, means the case sets no second one.
struct Setting {
    const char* name;
    const char* value;
};

TEST(DesktopSettings, NewNamesOlderNamesAndUnknownValues) {
    struct Case {
        Setting first;
        Setting second;
        // What each setting reads as: scaler (without and with "sdl" offered),
        // timing frames, renderer.
        Scaler scaler;
        // True only where the value is "sdl" and the caller offers it; the scaler beside it is
        // then SCALER_NEAREST.
        bool sdl_stretch;
        long frames;
        X11Renderer renderer;
        const char* said;
    };
    // A refused value reads as if nothing were set, and no part of it is used: "12x" gives 0
    // frames, not 12. The line names the variable the value came from, so a bad value under an
    // older name is reported under that older name.
    const Case cases[] = {
        {{"ASHFLY_SCALER", "integer"}, {}, SCALER_INTEGER, false, 0, X11_RENDERER_CHOSEN, ""},
        {{"ASHFLY_SDL_SCALER", "nearest"}, {}, SCALER_NEAREST, false, 0, X11_RENDERER_CHOSEN, ""},
        {{"ASHFLY_SCALER", "integer"},
         {"ASHFLY_SDL_SCALER", "nearest"},
         SCALER_INTEGER,
         false,
         0,
         X11_RENDERER_CHOSEN,
         ""},
        {{"ASHFLY_SCALER", ""}, {"ASHFLY_SDL_SCALER", "nearest"}, SCALER_NEAREST, false, 0, X11_RENDERER_CHOSEN, ""},
        {{"ASHFLY_SCALER", "sdl"},
         {},
         SCALER_NEAREST,
         true,
         0,
         X11_RENDERER_CHOSEN,
         "ashfly: ASHFLY_SCALER=sdl ignored: it takes sharp, nearest or integer\n"},
        {{"ASHFLY_SDL_SCALER", "bogus"},
         {},
         SCALER_SHARP,
         false,
         0,
         X11_RENDERER_CHOSEN,
         "ashfly: ASHFLY_SDL_SCALER=bogus ignored: it takes sharp, nearest or integer\n"},
        {{"ASHFLY_TIMING", "120"}, {"ASHFLY_SDL_TIMING", "7"}, SCALER_SHARP, false, 120, X11_RENDERER_CHOSEN, ""},
        {{"ASHFLY_SDL_TIMING", "7"}, {}, SCALER_SHARP, false, 7, X11_RENDERER_CHOSEN, ""},
        {{"ASHFLY_TIMING", "12x"},
         {},
         SCALER_SHARP,
         false,
         0,
         X11_RENDERER_CHOSEN,
         "ashfly: ASHFLY_TIMING=12x ignored: it takes a whole number of frames\n"},
        {{"ASHFLY_TIMING", "-3"},
         {},
         SCALER_SHARP,
         false,
         0,
         X11_RENDERER_CHOSEN,
         "ashfly: ASHFLY_TIMING=-3 ignored: it takes a whole number of frames\n"},
        {{"ASHFLY_X11_RENDERER", "software"},
         {"ASHFLY_SDL_RENDERER", "accelerated"},
         SCALER_SHARP,
         false,
         0,
         X11_RENDERER_SOFTWARE,
         ""},
        {{"ASHFLY_SDL_RENDERER", "accelerated"}, {}, SCALER_SHARP, false, 0, X11_RENDERER_ACCELERATED, ""},
        {{"ASHFLY_X11_RENDERER", "gpu"},
         {},
         SCALER_SHARP,
         false,
         0,
         X11_RENDERER_CHOSEN,
         "ashfly: ASHFLY_X11_RENDERER=gpu ignored: it takes software or accelerated\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first.name) + "=" + c.first.value);
        std::string said = stderr_of_child([&] {
            clear_settings();
            // Where both names are set the new one must win: with ASHFLY_TIMING=120 and
            // ASHFLY_SDL_TIMING=7 the frames are 120.
            for (const Setting& setting : {c.first, c.second}) {
                if (setting.name != nullptr) {
                    setenv(setting.name, setting.value, 1);
                }
            }
            // One value is read both ways. For "sdl" this first call refuses it and writes the
            // line, while the next accepts it in silence. For "bogus" both refuse, yet the
            // expected text holds the line once.
            ScalerSetting without_sdl = scaler_setting(false);
            ScalerSetting with_sdl = scaler_setting(true);
            // Where "sdl" is not offered it falls back to SCALER_SHARP, so the table's
            // SCALER_NEAREST holds only for the call that offers it.
            EXPECT_EQ(without_sdl.scaler, c.sdl_stretch ? SCALER_SHARP : c.scaler);
            EXPECT_FALSE(without_sdl.sdl_stretch);
            EXPECT_EQ(with_sdl.scaler, c.scaler);
            EXPECT_EQ(with_sdl.sdl_stretch, c.sdl_stretch);
            EXPECT_EQ(timing_setting(), c.frames);
            EXPECT_EQ(x11_renderer_setting(), c.renderer);
            // Asked again, a setting says nothing more.
            timing_setting();
            x11_renderer_setting();
            scaler_setting(false);
        });
        EXPECT_EQ(said, c.said);
    }
}

}  // namespace
