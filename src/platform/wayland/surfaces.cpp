// The surface on each output. With layer shell: an overlay-layer surface
// anchored to all four edges, over every panel (exclusive zone -1), taking
// every key (exclusive keyboard interactivity). Without it: an xdg toplevel
// made full screen on that output. The compositor closing one (a layer
// surface's closed, a toplevel's close) is the saver window's close, unless
// the output itself is going: then only that surface goes.
#include "platform/wayland/wayland_screen.h"

namespace {

// Covering opposite edges on both axes is also what permits the 0 by 0 size asked for in
// open_output_surface: the protocol rejects a zero width or height without both matching anchors.
constexpr std::uint32_t ALL_EDGES = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

// Every listener here is registered with its WaylandOutput as user data, so the handlers get their
// output back through this cast.
WaylandOutput* output_of(void* data) {
    return static_cast<WaylandOutput*>(data);
}

// A size of 0 leaves it to us: the output's own.
void take_size(WaylandOutput* output, int width, int height) {
    if (width <= 0 || height <= 0) {
        width = output->place.width;
        height = output->place.height;
    }
    if (width != output->surface_width || height != output->surface_height) {
        output->black_shown = false;
        if (output->shows_frame) {
            wayland_screen.planned = false;
        }
    }
    output->surface_width = width;
    output->surface_height = height;
    output->configured = width > 0 && height > 0;
    if (!surface_on_own_output(output)) {
        wayland_screen.toplevels_over_layout = true;
    }
}

void on_layer_configure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
                        std::uint32_t height) {
    // The serial must be acknowledged before the commit that answers this configure.
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    take_size(output_of(data), static_cast<int>(width), static_cast<int>(height));
}

void on_layer_closed(void* data, zwlr_layer_surface_v1*) {
    WaylandOutput* output = output_of(data);
    if (!output->closed) {
        output->closed = true;
        output->closed_at_ms = steady_clock_ms();
    }
}

const zwlr_layer_surface_v1_listener layer_listener = {on_layer_configure, on_layer_closed};

void on_shell_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    WaylandOutput* output = output_of(data);
    // This event carries no size, so the one stored by on_toplevel_configure is passed back in;
    // while that is still 0, take_size uses the output's.
    take_size(output, output->surface_width, output->surface_height);
}

const xdg_surface_listener shell_surface_listener = {on_shell_configure};

// The size comes into effect at the xdg_surface configure that follows.
void on_toplevel_configure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
    WaylandOutput* output = output_of(data);
    // A 0 here means the compositor leaves the size open; the stored one is then kept.
    if (width > 0 && height > 0) {
        output->surface_width = width;
        output->surface_height = height;
        // Invalidated here because take_size will later compare the stored size with itself and
        // see no change.
        output->black_shown = false;
        wayland_screen.planned = false;
    }
}

void on_toplevel_close(void*, xdg_toplevel*) {
    request_close();
}

// Later versions' events; the shell is bound at a version without them.
void on_toplevel_bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void on_toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevel_listener = {on_toplevel_configure, on_toplevel_close, on_toplevel_bounds,
                                                 on_toplevel_capabilities};

void on_preferred_scale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    WaylandOutput* output = output_of(data);
    // The scale counts in 120ths: 180 means 1.5. A new scale changes how many pixels the buffer
    // needs while the surface size stays the same, so take_size would not notice it.
    if (output->place.scale_120 != static_cast<int>(scale)) {
        output->place.scale_120 = static_cast<int>(scale);
        output->black_shown = false;
        if (output->shows_frame) {
            wayland_screen.planned = false;
        }
    }
}

const wp_fractional_scale_v1_listener fractional_listener = {on_preferred_scale};

}  // namespace

void open_output_surface(WaylandOutput* output) {
    WaylandScreen& screen = wayland_screen;
    // Calling this again for an open output does nothing. The output must be described first,
    // since its place supplies the size when a configure brings none.
    if (output->surface != nullptr || !output->described) {
        return;
    }
    output->surface = wl_compositor_create_surface(screen.compositor);
    if (screen.viewporter != nullptr) {
        output->viewport = wp_viewporter_get_viewport(screen.viewporter, output->surface);
    }
    // A fractional scale is of use only with a viewport, which maps a buffer of any pixel size
    // onto the surface's size.
    if (screen.fractional_scale != nullptr && screen.viewporter != nullptr) {
        output->fractional =
            wp_fractional_scale_manager_v1_get_fractional_scale(screen.fractional_scale, output->surface);
        wp_fractional_scale_v1_add_listener(output->fractional, &fractional_listener, output);
    }
    if (screen.layer_shell != nullptr) {
        output->layer_surface = zwlr_layer_shell_v1_get_layer_surface(
            screen.layer_shell, output->surface, output->output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "ashfly");
        zwlr_layer_surface_v1_add_listener(output->layer_surface, &layer_listener, output);
        zwlr_layer_surface_v1_set_size(output->layer_surface, 0, 0);
        zwlr_layer_surface_v1_set_anchor(output->layer_surface, ALL_EDGES);
        zwlr_layer_surface_v1_set_exclusive_zone(output->layer_surface, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(output->layer_surface,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    } else {
        output->shell_surface = xdg_wm_base_get_xdg_surface(screen.wm_base, output->surface);
        xdg_surface_add_listener(output->shell_surface, &shell_surface_listener, output);
        output->toplevel = xdg_surface_get_toplevel(output->shell_surface);
        xdg_toplevel_add_listener(output->toplevel, &toplevel_listener, output);
        xdg_toplevel_set_title(output->toplevel, "ashfly");
        xdg_toplevel_set_app_id(output->toplevel, "ashfly");
        xdg_toplevel_set_fullscreen(output->toplevel, output->output);
    }
    // The first commit carries no buffer: the compositor answers with the size.
    wl_surface_commit(output->surface);
}

void ask_full_screen_again() {
    for (WaylandOutput& output : wayland_screen.outputs) {
        // Layer surfaces have no toplevel and are skipped: they were tied to their output when
        // created.
        if (output.in_use && output.toplevel != nullptr) {
            xdg_toplevel_set_fullscreen(output.toplevel, output.output);
            wl_surface_commit(output.surface);
        }
    }
}

void close_output_surface(WaylandOutput* output) {
    if (output->frame_callback != nullptr) {
        wl_callback_destroy(output->frame_callback);
        output->frame_callback = nullptr;
    }
    if (output->toplevel != nullptr) {
        xdg_toplevel_destroy(output->toplevel);
    }
    if (output->shell_surface != nullptr) {
        xdg_surface_destroy(output->shell_surface);
    }
    if (output->layer_surface != nullptr) {
        zwlr_layer_surface_v1_destroy(output->layer_surface);
    }
    if (output->fractional != nullptr) {
        wp_fractional_scale_v1_destroy(output->fractional);
    }
    if (output->viewport != nullptr) {
        wp_viewport_destroy(output->viewport);
    }
    if (output->surface != nullptr) {
        wl_surface_destroy(output->surface);
    }
    destroy_output_buffers(output);
    output->toplevel = nullptr;
    output->shell_surface = nullptr;
    output->layer_surface = nullptr;
    output->fractional = nullptr;
    output->viewport = nullptr;
    output->surface = nullptr;
    output->configured = false;
    output->black_shown = false;
    output->framed = false;
    output->mapped = false;
    output->surface_width = 0;
    output->surface_height = 0;
}

// A compositor closes the surfaces of an output that goes before it takes
// the output from the registry, and may take it a while later: a closed
// surface is the saver window's close only once its output has stayed this
// long. Meanwhile the frame moves to another output.
constexpr std::int64_t OUTPUT_GOING_PATIENCE_MS = 2000;

void surfaces_after_dispatch() {
    WaylandScreen& screen = wayland_screen;
    if (screen.lost) {
        return;
    }
    bool frame_output_closed = false;
    bool closed_for_good = false;
    std::int64_t now = steady_clock_ms();
    for (WaylandOutput& output : screen.outputs) {
        if (!output.in_use || !output.closed) {
            continue;
        }
        if (output.surface != nullptr) {
            close_output_surface(&output);
            frame_output_closed = frame_output_closed || &output == screen.frame_output;
        }
        closed_for_good = closed_for_good || now - output.closed_at_ms >= OUTPUT_GOING_PATIENCE_MS;
    }
    if (frame_output_closed) {
        choose_frame_output();
    }
    if (closed_for_good) {
        request_close();
    }
}
