// The desktop screens' settings, every ASHFLY_* variable of theirs read
// here and nowhere else (ASHFLY_REFUSE_32BPP, which the capturing screen
// honours too, is the frame memory's; ASHFLY_LANES is the lanes'):
//
//   ASHFLY_SCREEN=wayland|x11   the screen; unset, the session decides
//                               (screen_choice.cpp).
//   ASHFLY_SCALER=sharp|nearest|integer|sdl
//                               how the frame fills the screen (scale/scalers.h);
//                               sdl, for measuring, is SDL's own stretch
//                               through the X screen's texture.
//   ASHFLY_TIMING=N             timing figures after N presents (timing.cpp).
//   ASHFLY_X11_RENDERER=software|accelerated
//                               the X screen's renderer, for measuring; by
//                               default accelerated where the X server offers
//                               direct rendering.
// Each is also read under its older name, ASHFLY_SDL_SCALER, ASHFLY_SDL_TIMING
// and ASHFLY_SDL_RENDERER, where the new name is unset or empty.
//
// A value a setting does not take is left for the default and said in one
// line on stderr, once per setting, so that a mistyped setting is never taken
// for one that works.
#pragma once

#include "platform/scale/scalers.h"

enum ScreenAsked { SCREEN_ASKED_NONE, SCREEN_ASKED_WAYLAND, SCREEN_ASKED_X11 };
ScreenAsked screen_setting();

struct ScalerSetting {
    Scaler scaler;     // sharp when none is named
    bool sdl_stretch;  // "sdl": nearest, by SDL's own stretch
};
// sdl_stretch_offered: whether "sdl" is a value the screen takes.
ScalerSetting scaler_setting(bool sdl_stretch_offered);

// The frames to count for the timing figures; 0 for none.
long timing_setting();

enum X11Renderer { X11_RENDERER_CHOSEN, X11_RENDERER_SOFTWARE, X11_RENDERER_ACCELERATED };
X11Renderer x11_renderer_setting();
