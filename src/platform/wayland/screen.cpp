// The Wayland screen: a surface on every output of the compositor, the table
// the shared DirectDraw object drives (desktop_screen.h).
//
// The first mode set puts a surface on every output (surfaces.cpp): the
// frame on one of them (placement.h says which), black on the others. Each
// frame is scaled into the frame output's buffer (present.cpp); the wait for
// the refresh waits for the compositor's frame callback. The release takes
// every surface down and leaves the compositor. Its settings (the scaler,
// the timing figures) are desktop/settings.h's.
#include <cstdio>

#include "platform/desktop/close_signals.h"
#include "platform/desktop/desktop_screen.h"
#include "platform/wayland/wayland_screen.h"

WaylandScreen wayland_screen;

namespace {

bool every_surface_configured() {
    for (const WaylandOutput& output : wayland_screen.outputs) {
        if (output.in_use && output.surface != nullptr && !output.configured && !output.closed) {
            return false;
        }
    }
    return true;
}

void close_surfaces() {
    for (WaylandOutput& output : wayland_screen.outputs) {
        if (output.in_use) {
            close_output_surface(&output);
        }
    }
    wayland_screen.shown = false;
}

// The surfaces get their sizes within a few round trips; a compositor that
// gives none in this long gets the ones that have. True, after one line,
// when no output could be covered.
constexpr int CONFIGURE_PATIENCE_MS = 1000;

bool open_surfaces() {
    WaylandScreen& screen = wayland_screen;
    screen.shown = true;
    choose_frame_output();
    for (WaylandOutput& output : screen.outputs) {
        if (output.in_use) {
            open_output_surface(&output);
        }
    }
    std::int64_t given_up_at = steady_clock_ms() + CONFIGURE_PATIENCE_MS;
    while (!every_surface_configured() && !screen.lost && !close_signal_pending() && steady_clock_ms() < given_up_at) {
        dispatch_events(50);
    }
    if (screen.lost) {
        report_display_failure("the Wayland compositor", connection_loss());
    } else if (close_signal_pending()) {
        // The saver ends at its first poll; the release takes down what was made.
        return false;
    } else if (screen.frame_output == nullptr || !screen.frame_output->configured) {
        report_display_failure("no surface", "the compositor gave the saver's surface no size");
    } else {
        show_black_outputs();
        return false;
    }
    close_surfaces();
    return true;
}

// Any depth: the present widens a 24-bit frame as it scales.
bool set_depth(int) {
    return false;
}

bool present(const FrameMemory& frame) {
    if (!wayland_screen.shown) {
        return true;
    }
    return present_on_frame_output(frame.pixels, static_cast<int>(frame.pitch), frame.bits_per_pixel);
}

const char* renderer_name() {
    return "wayland-shm";
}

// The connection broke: one line on stderr, and the saver ends with 1.
void end_for_lost_connection() {
    if (!wayland_screen.lost_reported) {
        std::fprintf(stderr, "ashfly: the Wayland compositor %s\n", connection_loss());
        wayland_screen.lost_reported = true;
        PostQuitMessage(1);
    }
}

void pump(bool wait) {
    dispatch_events(wait ? 50 : 0);
    if (wayland_screen.lost) {
        end_for_lost_connection();
        return;
    }
    surfaces_after_dispatch();
    show_black_outputs();
}

// The cursor is hidden over every surface whatever the count: a saver's
// cursor is never wanted, and the count only ever hides it.
void cursor_changed(int) {}

// A closed saver window takes the surfaces with it at once.
void window_destroyed() {
    close_surfaces();
    if (!wayland_screen.lost) {
        wl_display_flush(wayland_screen.display);
    }
}

bool connect() {
    if (wayland_screen.display != nullptr) {
        return false;
    }
    if (connect_to_compositor()) {
        std::fprintf(stderr, "ashfly: cannot open the display: %s\n", connection_refusal());
        return true;
    }
    return false;
}

void disconnect() {
    close_surfaces();
    disconnect_from_compositor();
    wayland_screen = WaylandScreen{};
}

}  // namespace

const char* wayland_screen_refusal() {
    if (wayland_screen.display != nullptr || !connect_to_compositor()) {
        return nullptr;
    }
    return connection_refusal();
}

const DesktopScreen WAYLAND_SCREEN = {
    connect, open_surfaces,  set_depth,        present,   renderer_name, wait_for_frame_callback,
    pump,    cursor_changed, window_destroyed, disconnect};
