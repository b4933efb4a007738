// The connection to the compositor and its globals.
//
// The screen needs wl_compositor, wl_shm, at least one output and a shell:
// zwlr_layer_shell_v1 where offered (sway, KWin), else xdg_wm_base. The
// seat (a headless weston has none until a device comes), wp_viewporter,
// wp_fractional_scale_manager_v1 and zxdg_output_manager_v1 are used where
// offered. Globals bound here never ask for more than the
// version this code speaks, so a newer compositor sends nothing unknown.
//
// No wait on the compositor is without a bound: one that accepts the
// connection and never answers counts as absent after a second, one that
// stops answering later (stopped, or hung) cannot hold the saver's end, and
// a close signal ends every wait at once.
// libwayland's own lines are kept rather than printed
// (platform/wayland_socket/library_lines.h).
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/desktop/close_signals.h"
#include "platform/wayland/wayland_screen.h"
#include "platform/wayland_socket/library_lines.h"
#include "platform/wayland_socket/socket_path.h"

namespace {

constexpr int ANSWER_PATIENCE_MS = 1000;

char refusal[768];
char loss[768];

void on_round_trip_done(void* data, wl_callback* callback, std::uint32_t) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener round_trip_listener = {on_round_trip_done};

// Everything sent so far handled by the compositor, and its answers
// dispatched, by the deadline; true when it broke the connection, had not
// answered by then or a close signal came first. The wait looks for the
// signal at least this often, should it come just before a poll.
constexpr int SIGNAL_LOOK_MS = 50;

bool round_trip_by(std::int64_t deadline_ms) {
    WaylandScreen& screen = wayland_screen;
    bool answered = false;
    wl_callback* callback = wl_display_sync(screen.display);
    wl_callback_add_listener(callback, &round_trip_listener, &answered);
    for (std::int64_t now = steady_clock_ms();
         !answered && !screen.lost && !close_signal_pending() && now < deadline_ms; now = steady_clock_ms()) {
        dispatch_events(static_cast<int>(std::min<std::int64_t>(deadline_ms - now, SIGNAL_LOOK_MS)));
    }
    if (!answered) {
        wl_callback_destroy(callback);
    }
    return !answered;
}

template <typename Proxy>
Proxy* bind(std::uint32_t name, const wl_interface* interface, std::uint32_t offered, std::uint32_t spoken) {
    std::uint32_t version = std::min(offered, spoken);
    return static_cast<Proxy*>(wl_registry_bind(wayland_screen.registry, name, interface, version));
}

void on_wm_base_ping(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener wm_base_listener = {on_wm_base_ping};

void on_global(void*, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
    WaylandScreen& screen = wayland_screen;
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && screen.compositor == nullptr) {
        // 4 for damage_buffer.
        screen.compositor = bind<wl_compositor>(name, &wl_compositor_interface, version, 4);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && screen.shm == nullptr) {
        screen.shm = bind<wl_shm>(name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && screen.seat == nullptr) {
        bind_seat(name, version);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        add_output(name, version);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && screen.layer_shell == nullptr) {
        screen.layer_shell = bind<zwlr_layer_shell_v1>(name, &zwlr_layer_shell_v1_interface, version, 3);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && screen.wm_base == nullptr) {
        screen.wm_base = bind<xdg_wm_base>(name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(screen.wm_base, &wm_base_listener, nullptr);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && screen.viewporter == nullptr) {
        screen.viewporter = bind<wp_viewporter>(name, &wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 &&
               screen.fractional_scale == nullptr) {
        screen.fractional_scale =
            bind<wp_fractional_scale_manager_v1>(name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 &&
               screen.xdg_output_manager == nullptr) {
        screen.xdg_output_manager = bind<zxdg_output_manager_v1>(name, &zxdg_output_manager_v1_interface, version, 2);
    }
}

// An output that goes is dropped with its surface; the seat going takes the
// input with it. Other globals do not go while a compositor runs.
void on_global_remove(void*, wl_registry*, std::uint32_t name) {
    if (remove_output(name)) {
        return;
    }
    if (wayland_screen.seat != nullptr && wayland_screen.seat_name == name) {
        release_seat();
    }
}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

// What is missing for the screen, or null when nothing is.
const char* missing_global() {
    const WaylandScreen& screen = wayland_screen;
    if (screen.compositor == nullptr) {
        return "no wl_compositor";
    }
    if (screen.shm == nullptr) {
        return "no wl_shm";
    }
    if (screen.layer_shell == nullptr && screen.wm_base == nullptr) {
        return "neither zwlr_layer_shell_v1 nor xdg_wm_base";
    }
    for (const WaylandOutput& output : screen.outputs) {
        if (output.in_use) {
            return nullptr;
        }
    }
    return "no output";
}

template <typename Proxy>
void destroy_global(Proxy*& proxy, void (*destroy)(Proxy*)) {
    if (proxy != nullptr) {
        destroy(proxy);
    }
    proxy = nullptr;
}

void layer_shell_destroy(zwlr_layer_shell_v1* shell) {
    // The destructor request is version 3's; older shells are only forgotten.
    if (zwlr_layer_shell_v1_get_version(shell) >= 3) {
        zwlr_layer_shell_v1_destroy(shell);
    } else {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell));
    }
}

}  // namespace

bool connect_to_compositor() {
    keep_wayland_library_lines();
    refusal[0] = '\0';
    const char* name = wayland_display_name();
    if (wayland_socket_path_refused(refusal, sizeof refusal)) {
        return true;
    }
    wayland_screen.display = wl_display_connect(nullptr);
    if (wayland_screen.display == nullptr) {
        int error = errno;
        const char* line = latest_wayland_library_line();
        std::snprintf(refusal, sizeof refusal, "no Wayland compositor answers on %s: %s", name,
                      line[0] != '\0' ? line : std::strerror(error));
        return true;
    }
    wayland_screen.registry = wl_display_get_registry(wayland_screen.display);
    wl_registry_add_listener(wayland_screen.registry, &registry_listener, nullptr);
    // The globals, then what the outputs and the seat say about themselves.
    std::int64_t deadline = steady_clock_ms() + ANSWER_PATIENCE_MS;
    bool unanswered = round_trip_by(deadline) || round_trip_by(deadline);
    const char* missing = missing_global();
    if (wayland_screen.lost) {
        std::snprintf(refusal, sizeof refusal, "the Wayland compositor on %s %s", name, connection_loss());
    } else if (unanswered) {
        std::snprintf(refusal, sizeof refusal, "the Wayland compositor on %s does not answer", name);
    } else if (missing != nullptr) {
        std::snprintf(refusal, sizeof refusal, "the Wayland compositor on %s offers %s", name, missing);
    } else {
        return false;
    }
    disconnect_from_compositor();
    return true;
}

const char* connection_refusal() {
    return refusal;
}

const char* connection_loss() {
    const WaylandScreen& screen = wayland_screen;
    if (screen.display == nullptr || wl_display_get_error(screen.display) != EPROTO) {
        return "went away";
    }
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    std::uint32_t code = wl_display_get_protocol_error(screen.display, &interface, &id);
    const char* line = latest_wayland_library_line();
    if (line[0] != '\0') {
        std::snprintf(loss, sizeof loss, "ended the connection for a protocol error: %s", line);
    } else {
        std::snprintf(loss, sizeof loss, "ended the connection for a protocol error: %s@%u: error %u",
                      interface != nullptr ? interface->name : "an object", id, code);
    }
    return loss;
}

void disconnect_from_compositor() {
    WaylandScreen& screen = wayland_screen;
    if (screen.display == nullptr) {
        return;
    }
    for (WaylandOutput& output : screen.outputs) {
        if (output.in_use) {
            remove_output(output.name);
        }
    }
    release_seat();
    destroy_global(screen.fractional_scale, wp_fractional_scale_manager_v1_destroy);
    destroy_global(screen.viewporter, wp_viewporter_destroy);
    destroy_global(screen.xdg_output_manager, zxdg_output_manager_v1_destroy);
    destroy_global(screen.wm_base, xdg_wm_base_destroy);
    destroy_global(screen.layer_shell, layer_shell_destroy);
    destroy_global(screen.shm, wl_shm_destroy);
    destroy_global(screen.compositor, wl_compositor_destroy);
    destroy_global(screen.registry, wl_registry_destroy);
    // Sent as far as the socket takes it now, and never waited for: the
    // compositor takes down every surface of a client that leaves.
    if (!screen.lost) {
        wl_display_flush(screen.display);
    }
    wl_display_disconnect(screen.display);
    screen.display = nullptr;
}

std::int64_t steady_clock_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void dispatch_events(int timeout_ms) {
    WaylandScreen& screen = wayland_screen;
    if (screen.display == nullptr || screen.lost) {
        return;
    }
    wl_display* display = screen.display;
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            screen.lost = true;
            return;
        }
    }
    // A full socket is flushed once the compositor has read; what could not
    // go now goes at the next dispatch.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        screen.lost = true;
        return;
    }
    pollfd descriptor = {wl_display_get_fd(display), POLLIN, 0};
    int ready = poll(&descriptor, 1, timeout_ms);
    if (ready > 0) {
        if (wl_display_read_events(display) < 0) {
            screen.lost = true;
            return;
        }
    } else {
        wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) {
        screen.lost = true;
    }
}
