// The fake compositor's state, shared by its protocol objects
// (fake_compositor.cpp) and the run of its cases (fake_compositor_run.cpp).
#pragma once

#include <sys/types.h>
#include <wayland-server.h>

#include <cstdint>
#include <string>
#include <vector>

std::int64_t now_ms();

struct Output {
    int x;
    int width;
    int height;
    int configure_delay_ms;  // -1: its surface never gets a size
};

struct Surface {
    wl_resource* surface;
    wl_resource* xdg_surface;
    wl_resource* toplevel;
    const Output* output;  // the one it asked to be full screen on
    wl_resource* attached;
    bool configure_planned;
    std::int64_t configure_at_ms;
    bool configured;
};

struct Fake {
    std::string case_name;
    wl_display* display;
    std::vector<Output> outputs;
    std::vector<Surface*> surfaces;
    std::vector<wl_resource*> frame_callbacks;  // asked, not yet done
    wl_resource* wm_base;
    std::uint32_t serial;
    int ping_every_ms;  // 0: none
    std::int64_t next_ping_ms;
    bool frame_callbacks_answered;
    // What the saver did.
    int buffer_commits;
    std::int64_t first_buffer_ms;  // -1 before
    int configured_before_first_buffer;
    pid_t saver;
    bool saver_ended;
    int saver_status;
};

extern Fake fake;

// The display with its socket, fake-wayland in XDG_RUNTIME_DIR, and its
// globals: wl_compositor, wl_shm, one wl_output for each of fake.outputs
// and xdg_wm_base. False when there is no socket.
bool start_compositor();

// One pass: the pings, the sizes and frame callbacks due, then the
// clients' requests, waiting for them up to timeout_ms.
void serve(int timeout_ms);
