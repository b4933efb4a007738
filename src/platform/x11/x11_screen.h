// What the X screen's files share: the one screen and its SDL window, the
// renderer and the texture the frame goes through. Only the files of x11/
// include this; the rest of the platform meets the screen through its
// table, X11_SCREEN (desktop/desktop_screen.h).
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/desktop/desktop_screen.h"

struct X11Screen {
    SDL_Window* native;  // made by the first mode set
    SDL_Renderer* renderer;
    SDL_Texture* texture;  // 512 x 384, streaming, in the frame's byte layout
    bool software_renderer;
    const char* renderer_name;  // SDL's, for the timing figures
    bool presents_wait;         // the renderer's present waits for the vertical blank
    int refresh_rate;           // of the monitor, 60 when it reports none
    // Presents left that clear the whole window first. The software renderer
    // keeps its window image, so the black bars need painting only after the
    // window was made, shown or resized; an accelerated one clears always.
    int clears_left;
    bool in_host_window;  // native is the window of a screen-saver host
    bool xwayland;        // the X server is Xwayland: no pointer warp
    // The part of the window the frame goes in, in its pixels; of no width,
    // the whole window. A kiosk compositor gives the window more than its
    // monitor (xwayland.cpp): the frame then goes on that monitor's part.
    SDL_Rect frame_part;
};

constexpr int FRAMES_CLEARED_AFTER_CHANGE = 3;

extern X11Screen x11_screen;

// --- present.cpp ---
// Shows a frame (32 or 24 bits, rows pitch bytes apart) through the scaler
// ASHFLY_SCALER names, and presents it.
void present_frame(const unsigned char* frame, int pitch, int bits_per_pixel);
// Before the renderer goes: what the presents made on it goes first.
void drop_present_state();

// --- renderer.cpp ---
SDL_Renderer* make_renderer(SDL_Window* window);

// --- event_pump.cpp ---
// The table's pump: SDL's and X's events read into window messages.
void x11_pump_events(bool wait);

// --- host_window.cpp ---
// True when XSCREENSAVER_WINDOW is set: the frame goes into the host's window.
bool host_window_requested();
// SDL's window over the host's window; null, after one line on stderr, when
// the variable names no window or SDL cannot draw in it.
SDL_Window* open_host_window();
// True once the host's window is gone; the event, when given, is looked at
// first for the window's end.
bool host_window_gone(const SDL_Event* event);
// After SDL's window over it was destroyed.
void close_host_window();

// --- monitors.cpp ---
struct Monitor {
    SDL_Rect bounds;     // in desktop coordinates
    unsigned long name;  // the same for one monitor from layout to layout
};
// As many as the server has: a video wall or a monitor split in parts by
// xrandr --setmonitor may make dozens, and every one is covered.
struct MonitorLayout {
    std::vector<Monitor> monitors;
};
int monitor_count(const MonitorLayout& layout);
// The monitors as the X server has them now.
void read_monitor_layout(MonitorLayout* layout);
// SDL's displays, in its order: a display's index is its place here.
void read_sdl_monitor_layout(MonitorLayout* layout);
// The monitor holding the point (the first where none does); -1 for none.
int monitor_at(const MonitorLayout& layout, SDL_Point point);
// -1 when the layout has no monitor of that name.
int monitor_named(const MonitorLayout& layout, unsigned long name);
bool same_monitor_layout(const MonitorLayout& a, const MonitorLayout& b);

// --- monitor_changes.cpp ---
// The monitor under the pointer, whose bounds the saver's window takes.
// True when there is none.
bool start_monitors(SDL_Rect* saver_bounds);
// Covers on the others, once the saver's window exists (not yet shown).
void cover_other_monitors();
// Once the saver's window is up: changes of the layout are followed.
void start_following_monitors();
// Follows the layout as it is now, when it is not the one followed: true
// when it changed (the pointer is then put at the centre again).
bool follow_monitors();
// The pump's look, a few times a second.
void keep_following_monitors();
void stop_following_monitors();

// --- monitor_covers.cpp ---
// A black window on every monitor of the layout but the saver's, and but
// those the saver's window already covers where its place on the desktop is
// given (a compositor may give it more than its monitor); unmanaged ones,
// which no window manager places, where the window manager would put them
// all on one monitor (a Wayland compositor's, under Xwayland).
void open_monitor_covers(const MonitorLayout& layout, int saver_monitor, bool unmanaged, const SDL_Rect* saver_window);
bool is_monitor_cover(Uint32 window_id);
void close_monitor_covers();

// --- xwayland.cpp ---
bool x_server_is_xwayland(SDL_Window* window);
// Full screen for the saver's window, asked of the compositor and, for the
// first seconds, asked again when it was dropped (the pump calls the
// second). The frame goes to the monitor the compositor puts the window on,
// and the covers to the others.
void start_full_screen_under_xwayland(const SDL_Rect& monitor);
void keep_full_screen_under_xwayland();
// The monitors changed: the monitor the compositor now has the window on is
// looked for again, and the others are covered afresh.
void follow_placement_under_xwayland();
// The saver's window was moved or resized: the frame's part of it is found
// again.
void window_changed_under_xwayland();

// --- refresh_clock.cpp ---
// A steady clock at the monitor's refresh rate, for where presents do not wait.
void start_refresh_clock(int refresh_rate);
void wait_refresh_tick();
// After each present: a vsynced present that does not wait hands the pacing
// to the clock.
void note_present_returned();
