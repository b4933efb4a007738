// The frame tool's command line.
#pragma once

#include <string>

#include "settings/settings.h"

// What one run of ashfly-frames is asked to do. A field left at "not given"
// keeps what the settings file says.
struct FrameOptions {
    int passes;  // passes of the frame loop, at least 1
    int every;   // write every K-th present, at least 1
    int trail;   // raw trail_mode byte 0-255, or -1: not given
    int count;   // raw system_count byte 0-255, or -1: not given
    bool has_colour1;
    Rgb colour1;
    bool has_colour2;
    Rgb colour2;
    int depth;  // 32 or 24, or 0: not given
    // Exactly one of the frame outputs is set.
    std::string png_dir;
    std::string raw_file;
    std::string y4m_file;
    std::string anim_file;   // only where the tool is built with libwebp
    std::string sheet_file;  // empty: no sheet
    bool help;               // --help: print the usage and do nothing else
    bool version;            // --version: print the version and do nothing else
    bool quiet;              // --quiet: no progress line, no summary
};

// The most frames one contact sheet takes.
constexpr int SHEET_MAX_FRAMES = 100;

// The most frames one animation takes: the encoder holds them all in memory
// until the file is written.
constexpr int ANIM_MAX_FRAMES = 3600;

// True when --anim is offered (the tool is built with libwebp).
bool offers_animation();

extern const char FRAME_USAGE[];

// Reads argv[1..argc-1] into options; a switch's value may follow it or be
// joined to it by '='. True when the arguments are wrong, with the reason in
// error (one line, no newline, saying what the switch takes).
bool parse_frame_options(int argc, const char* const* argv, FrameOptions* options, std::string* error);

// True when the four stored settings are all given, so the settings file has
// nothing left to say.
bool gives_every_setting(const FrameOptions& options);

// Puts the settings that options give into settings; leaves the rest.
void apply_setting_overrides(const FrameOptions& options, SettingsRecord* settings);
