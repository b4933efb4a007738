// What the Wayland screen's files share: the connection, the compositor's
// globals, the outputs with the surface that covers each, and the saver
// window they stand for. Only the files of wayland/ include this.
#pragma once

#include <cstdint>
#include <deque>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/desktop/desktop_screen.h"
#include "platform/desktop/refresh_ticks.h"
#include "platform/scale/scalers.h"
#include "platform/wayland/placement.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// One wl_shm buffer of XRGB8888 pixels, rows `stride` bytes apart.
struct WaylandBuffer {
    wl_buffer* buffer;
    std::uint32_t* pixels;
    int width;
    int height;
    int stride;
    bool busy;        // attached, and not yet released by the compositor
    bool bars_drawn;  // black around the frame's area, which stays
};

// An output and the one surface the saver puts on it: a layer surface where
// the compositor offers layer shell, else a full-screen xdg toplevel.
struct WaylandOutput {
    bool in_use;
    std::uint32_t name;  // the registry's
    wl_output* output;
    zxdg_output_v1* xdg_output;
    OutputPlace place;  // where it lies in the layout and its scales
    bool described;     // its first done came
    // Its current mode as wl_output gives it, before the transform.
    int mode_width;
    int mode_height;
    int refresh_mhz;  // 0 when it reports none
    int transform;    // wl_output's

    wl_surface* surface;
    zwlr_layer_surface_v1* layer_surface;
    xdg_surface* shell_surface;
    xdg_toplevel* toplevel;
    wp_viewport* viewport;
    wp_fractional_scale_v1* fractional;
    bool configured;    // acknowledged a configure with a size
    int surface_width;  // in surface units, as configured
    int surface_height;
    bool closed;  // the compositor will not show the surface again
    std::int64_t closed_at_ms;

    bool shows_frame;
    WaylandBuffer buffers[2];  // the second for the frame only
    bool black_shown;          // a black output's picture committed at this size
    bool framed;               // a frame was committed on the surface
    bool mapped;               // a buffer was attached to the surface
    wl_callback* frame_callback;
};

struct WaylandScreen {
    wl_display* display;
    wl_registry* registry;
    wl_compositor* compositor;
    wl_shm* shm;
    wl_seat* seat;
    std::uint32_t seat_name;
    zwlr_layer_shell_v1* layer_shell;
    xdg_wm_base* wm_base;
    wp_viewporter* viewporter;
    wp_fractional_scale_manager_v1* fractional_scale;
    zxdg_output_manager_v1* xdg_output_manager;
    bool lost;  // the connection broke: nothing more is sent on it
    bool lost_reported;

    // As many as the compositor has; a record whose output went stays for
    // the next one (its listeners point into it, so none is ever moved).
    std::deque<WaylandOutput> outputs;
    WaylandOutput* frame_output;  // the one that shows the frame, or none
    // A toplevel was given more than its output: a kiosk compositor, which
    // shows every toplevel over the whole layout, the latest on top.
    bool toplevels_over_layout;

    bool shown;               // the first mode set made the surfaces
    ScalePlan plan;           // the frame output's scaling
    BufferArea plan_area;     // where in the frame output's buffer the plan draws
    bool planned;             // plan is for the frame output's buffer size
    bool frame_pending;       // a frame callback asked and not yet come
    RefreshTicks idle_ticks;  // the pace of the passes that show nothing

    wl_keyboard* keyboard;
    wl_pointer* pointer;
    xkb_context* xkb;
    xkb_keymap* keymap;
    xkb_state* key_state;
    bool keymap_has_places;  // its key codes are the kernel's
};

extern WaylandScreen wayland_screen;

// --- connection.cpp ---
// Connects to WAYLAND_DISPLAY and binds the globals; true, with the reason in
// connection_refusal, when no compositor answers within a second or one that
// is needed is missing. The outputs are known once it returns.
bool connect_to_compositor();
// Why the latest connect_to_compositor failed, in words that follow
// "cannot open the display: ".
const char* connection_refusal();
// What ended a lost connection, one line's words: the compositor's end, or
// the protocol error it ended the connection for.
const char* connection_loss();
// Leaves the compositor at once, whatever state it is in: it takes down
// whatever a client leaves behind when the connection ends.
void disconnect_from_compositor();
// Sends what is queued and dispatches what came, waiting for events up to
// timeout_ms (0: only what is already there, -1: no limit) or until a signal.
// Notices a broken connection (lost).
void dispatch_events(int timeout_ms);
// Milliseconds on the steady clock, by which the waits' patience is measured.
std::int64_t steady_clock_ms();

// --- outputs.cpp ---
void add_output(std::uint32_t name, std::uint32_t version);
// True when the registry name was an output's, which is then dropped.
bool remove_output(std::uint32_t name);
// The output that shows the frame, chosen again after one came or went.
void choose_frame_output();
// Where the output's surface lies in the layout: its origin and its size
// in surface units (surface_place_for in placement.h).
OutputPlace surface_place(const WaylandOutput* output);
// Whether the output's surface lies on its output alone.
bool surface_on_own_output(const WaylandOutput* output);

// --- surfaces.cpp ---
void open_output_surface(WaylandOutput* output);
void close_output_surface(WaylandOutput* output);
// A compositor may move full-screen toplevels among the outputs when one
// comes or goes (GNOME's mutter puts them on its primary monitor): each is
// asked again for its own output.
void ask_full_screen_again();
// A surface the compositor closed counts as the saver window's close,
// unless its output leaves within a while.
void surfaces_after_dispatch();

// --- buffers.cpp ---
// count (1 or 2) buffers of that size in place of the output's; true, said
// on stderr once for each way it fails, when there are none.
bool make_output_buffers(WaylandOutput* output, int width, int height, int count);
void destroy_output_buffers(WaylandOutput* output);
// A buffer the compositor does not hold, or none while it holds both.
WaylandBuffer* idle_output_buffer(WaylandOutput* output);

// --- present.cpp ---
// Shows the frame (32 or 24 bits, rows pitch bytes apart) on the frame
// output, scaled, and asks for the next frame callback; true when nothing
// was committed (no output, no size yet, no buffer free or to be had).
bool present_on_frame_output(const unsigned char* frame, int pitch, int bits_per_pixel);
// Black on every output that does not show the frame and has no picture yet.
void show_black_outputs();
// Returns once the compositor asks for the next frame (or, where no frame
// was committed, at the next refresh), a message was queued, a close was
// signalled or the connection broke.
void wait_for_frame_callback();
// The buffer size the output's surface gets, and its buffer scale.
OutputBuffer output_buffer(const WaylandOutput* output);
// The part of the frame output's buffer the frame is fitted into.
BufferArea frame_buffer_area(const WaylandOutput* output, const OutputBuffer& size);
// Attaches the buffer at the output's scale, or stretched by the viewport
// where it is not of the buffer size, with the part given as damaged.
void attach_buffer(WaylandOutput* output, WaylandBuffer* buffer, const OutputBuffer& size, int left, int top, int width,
                   int height);

// --- input.cpp ---
void bind_seat(std::uint32_t name, std::uint32_t version);
void release_seat();
