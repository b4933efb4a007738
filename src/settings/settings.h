// The process-wide settings record and its 8-byte settings file.
//
// The file is the Windows directory (on Linux: $XDG_CONFIG_HOME when it is an
// absolute path, else $HOME/.config) followed by "/ashfly.ini". Its 8 bytes, no
// header: trail_mode, system_count, colour1 red, green, blue, colour2 red,
// green, blue. pixel_format is never stored.
#pragma once

#include <cstdint>

#include "settings/rgb.h"

// pixel_format bits: the back buffer and screen are 32 or 24 bits per pixel.
enum : std::uint8_t { PIXEL_32 = 1, PIXEL_24 = 2 };
// trail_mode bits: clear each frame after showing it, or blur it in place.
enum : std::uint8_t { TRAIL_NONE = 1, TRAIL_BOX = 2 };

// The three flag fields are tested bit by bit by their users, bit 0 first;
// values read from the file are never validated.
struct SettingsRecord {
    std::uint8_t pixel_format;
    std::uint8_t trail_mode;
    std::uint8_t system_count;
    Rgb colour1;
    Rgb colour2;
};

// Starts as PIXEL_32, TRAIL_NONE, 2 systems, white and yellow.
extern SettingsRecord Settings;

// Loads the file into Settings. A missing file keeps the values silently; a
// short file gives 255 for every byte it lacks.
void read_settings();

// Stores the four stored fields of settings. The file is replaced whole or not
// at all: on any failure the user is told with a message box and the old file
// stays as it was. A read-only file is such a failure; once the new file is in
// place the save has succeeded, however the directory's sync went.
void write_settings(const SettingsRecord& settings);
