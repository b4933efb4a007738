// The fake compositor's state, shared by its protocol objects
// (fake_compositor.cpp, fake_layer_shell.cpp) and the run of its cases
// (fake_compositor_run.cpp, fake_compositor_cases.cpp).
#pragma once

#include <sys/types.h>
#include <wayland-server.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

std::int64_t now_ms();

struct Output {
    int x;  // outputs lie side by side, at y 0
    int width;
    int height;
    int configure_delay_ms;  // -1: its surface never gets a size
    wl_global* global;       // null once it went
    std::vector<wl_resource*> resources;
};

struct Surface {
    wl_resource* surface;
    wl_resource* xdg_surface;
    wl_resource* toplevel;
    wl_resource* layer_surface;
    const Output* output;  // the one it asked to be full screen on, or its layer's
    wl_resource* attached;
    bool configure_planned;
    std::int64_t configure_at_ms;
    bool configured;
    // What was committed on it.
    int map_order;  // 0 before its first buffer, then 1 for the first surface shown, 2 ...
    int buffer_width;
    int buffer_height;
    std::vector<long> lit_on_output;  // the last buffer's lit pixels on each output's part
};

struct Fake {
    std::string case_name;
    wl_display* display;
    std::deque<Output> outputs;  // never moved: their globals point into it
    std::vector<Surface*> surfaces;
    std::vector<wl_resource*> frame_callbacks;  // asked, not yet done
    wl_resource* wm_base;
    std::uint32_t serial;
    int ping_every_ms;  // 0: none
    std::int64_t next_ping_ms;
    // What the case makes the compositor do.
    bool offers_xdg_shell;
    bool offers_layer_shell;
    bool frame_callbacks_answered;  // at 60 Hz
    std::int64_t next_frame_us;
    bool releases_buffers;
    bool toplevels_over_layout;  // every toplevel configured to the whole layout, as cage does
    bool refuses_buffers;        // a protocol error for the first buffer
    bool counts_lit_pixels;
    // What the saver did.
    int buffer_commits;
    std::int64_t first_buffer_ms;  // -1 before
    int configured_before_first_buffer;
    int surfaces_shown;
    pid_t saver;
    bool saver_ended;
    int saver_status;
};

extern Fake fake;

// The display with its socket, fake-wayland in XDG_RUNTIME_DIR, and its
// globals: wl_compositor, wl_shm, one wl_output for each of fake.outputs,
// xdg_wm_base and zwlr_layer_shell_v1 where the case offers them. False when
// there is no socket.
bool start_compositor();

// One pass: the pings, the sizes and frame callbacks due, then the
// clients' requests, waiting for them up to timeout_ms.
void serve(int timeout_ms);

// Outputs coming and going while the saver runs, and changing their size
// (each surface on it configured anew).
Output& add_output(int x, int width, int height);
void remove_output(Output& output);
void resize_output(Output& output, int width, int height);

// The size a surface on the output is configured to.
void configured_size(const Output& output, int* width, int* height);

// --- fake_layer_shell.cpp ---
void offer_layer_shell();
void send_layer_configure(Surface* surface, int width, int height);
// closed for the layer surfaces on the output.
void close_layer_surfaces(const Output& output);
