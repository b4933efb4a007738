// The connection to the compositor and its globals.
//
// The screen needs wl_compositor, wl_shm, at least one output and a shell:
// zwlr_layer_shell_v1 where offered (sway, KWin), else xdg_wm_base. The
// seat (a headless weston has none until a device comes), wp_viewporter,
// wp_fractional_scale_manager_v1 and zxdg_output_manager_v1 are used where
// offered. Globals bound here never ask for more than the
// version this code speaks, so a newer compositor sends nothing unknown.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/wayland/wayland_screen.h"

namespace {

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

bool connect_to_compositor(bool report) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    wayland_screen.display = wl_display_connect(nullptr);
    if (wayland_screen.display == nullptr) {
        if (report) {
            std::fprintf(stderr, "ashfly: cannot open the display: no Wayland compositor answers on %s\n",
                         name != nullptr ? name : "wayland-0");
        }
        return true;
    }
    wayland_screen.registry = wl_display_get_registry(wayland_screen.display);
    wl_registry_add_listener(wayland_screen.registry, &registry_listener, nullptr);
    // The globals, then what the outputs and the seat say about themselves.
    bool failed = wl_display_roundtrip(wayland_screen.display) < 0 || wl_display_roundtrip(wayland_screen.display) < 0;
    const char* missing = failed ? "the compositor broke the connection" : missing_global();
    if (missing != nullptr) {
        if (report) {
            std::fprintf(stderr, "ashfly: cannot open the display: the Wayland compositor on %s offers %s\n",
                         name != nullptr ? name : "wayland-0", missing);
        }
        disconnect_from_compositor();
        return true;
    }
    return false;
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
    // Everything destroyed above reaches the compositor before we go, so
    // no surface of ours is left on any output.
    if (!screen.lost) {
        wl_display_roundtrip(screen.display);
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
