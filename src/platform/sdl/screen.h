// What the SDL screen's files share: the one emulated screen and the saver
// window it belongs to. Only the files of sdl/ include this.
//
// The layer settings (ASHFLY_REFUSE_32BPP, ASHFLY_SDL_RENDERER, ASHFLY_SDL_SCALER,
// ASHFLY_SDL_TIMING) are described in screen.cpp.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

struct SdlScreen {
    bool video_started;
    HWND window;         // the window given to SetCooperativeLevel
    SDL_Window* native;  // made by the first successful SetDisplayMode
    SDL_Renderer* renderer;
    SDL_Texture* texture;  // 512 x 384, streaming, in the frame's byte layout
    int bits_per_pixel;    // of the mode set, 0 before
    bool software_renderer;
    bool presents_wait;  // the renderer's present waits for the vertical blank
    int refresh_rate;    // of the monitor, 60 when it reports none
    // Presents left that clear the whole window first. The software renderer
    // keeps its window image, so the black bars need painting only after the
    // window was made, shown or resized; an accelerated one clears always.
    int clears_left;
    bool rows_scaler;  // the software renderer at 32 bits, unless ASHFLY_SDL_SCALER=sdl
};

constexpr int FRAMES_CLEARED_AFTER_CHANGE = 3;

extern SdlScreen sdl_screen;

// One line on stderr for a display start-up step that failed.
void report_display_failure(const char* what, const char* reason);

// True when the environment variable holds exactly that value (the layer's
// settings for tests and measuring).
bool environment_is(const char* name, const char* value);

// --- scale.cpp ---
// True when the window surface cannot take the frame this way.
bool scale_frame_into_window(const unsigned char* frame);

// --- renderer.cpp ---
SDL_Renderer* make_renderer(SDL_Window* window);

// --- input.cpp ---
// Ctrl+C, SIGTERM and SIGHUP become a close request while the screen is up.
void start_close_signals();
void stop_close_signals();
// The native window appeared: wait for its focus, then put the pointer at the
// centre of the frame.
void start_pointer_centring();
void apply_cursor_visibility();

// --- vblank.cpp ---
// A steady clock at the monitor's refresh rate, for where presents do not wait.
void start_refresh_clock(int refresh_rate);
void wait_refresh_tick();
// After each present: a vsynced present that does not wait hands the pacing
// to the clock.
void note_present_returned();

// --- timing.cpp ---
// The parts of a frame whose processor time the figures show apart.
enum TimingPart { TIMING_PRESENT, TIMING_WAIT, TIMING_POLL, TIMING_PARTS };
void timing_started();
void timing_begins(TimingPart part);
void timing_ends(TimingPart part);
void timing_presented();
void timing_released();
