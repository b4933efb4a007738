// Runs the saver on settings other than the settings file's. The saver reads
// its settings file itself, so the overrides go through one: the user's file
// is read, the overrides applied, and the result written to a private
// directory that XDG_CONFIG_HOME names, for this process only, while the run
// lasts.
#pragma once

#include <string>

#include "frame_options.h"

// True on failure, with the reason in error; nothing is then left over.
bool begin_settings_override(const FrameOptions& options, std::string* error);

// Removes the private directory and gives XDG_CONFIG_HOME its old value back.
void end_settings_override();
