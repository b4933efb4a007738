// The desktop screens' settings for testing and measuring, read from the
// environment the same way by the Wayland screen and the SDL screen. No
// library.
#pragma once

// The scaler's setting: ASHFLY_SCALER, else ASHFLY_SDL_SCALER (the SDL
// screen's own name, which keeps working); nullptr when neither is set or
// both are empty. *name gets the variable the value came from.
const char* scaler_setting(const char** name);

// One line on stderr, once per setting, for a value of a setting that is
// not one of those known (listed in words); the setting is then ignored.
void report_unknown_setting(const char* name, const char* value, const char* known);
