// The compositor's outputs: where each lies in the layout, its size and
// scale, and which one shows the frame (placement.h says which). An output
// that appears while the saver runs gets its surface at once; one that goes
// takes its surface with it, and the frame moves to the output chosen next.
#include <algorithm>

#include "platform/wayland/wayland_screen.h"

namespace {

WaylandOutput* output_of(void* data) {
    return static_cast<WaylandOutput*>(data);
}

void on_geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                 const char*, const char*, std::int32_t) {
    WaylandOutput* output = output_of(data);
    // The xdg-output position is the logical one; this is only a fallback.
    if (output->xdg_output == nullptr) {
        output->place.x = x;
        output->place.y = y;
    }
}

void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
    WaylandOutput* output = output_of(data);
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0 && output->xdg_output == nullptr) {
        int scale = std::max(output->place.scale, 1);
        output->place.width = width / scale;
        output->place.height = height / scale;
    }
}

void on_done(void* data, wl_output*) {
    WaylandOutput* output = output_of(data);
    bool first = !output->described;
    output->described = true;
    if (first && wayland_screen.shown) {
        choose_frame_output();
        open_output_surface(output);
        ask_full_screen_again();
    }
}

void on_scale(void* data, wl_output*, std::int32_t factor) {
    output_of(data)->place.scale = std::max(factor, 1);
}

void on_name(void*, wl_output*, const char*) {}
void on_description(void*, wl_output*, const char*) {}

const wl_output_listener output_listener = {on_geometry, on_mode, on_done, on_scale, on_name, on_description};

void on_logical_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    output_of(data)->place.x = x;
    output_of(data)->place.y = y;
}

void on_logical_size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    WaylandOutput* output = output_of(data);
    if (!output->configured) {
        output->place.width = width;
        output->place.height = height;
    }
}

void on_xdg_done(void*, zxdg_output_v1*) {}
void on_xdg_name(void*, zxdg_output_v1*, const char*) {}
void on_xdg_description(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener xdg_output_listener = {on_logical_position, on_logical_size, on_xdg_done, on_xdg_name,
                                                     on_xdg_description};

}  // namespace

void add_output(std::uint32_t name, std::uint32_t version) {
    WaylandOutput* output = nullptr;
    for (WaylandOutput& slot : wayland_screen.outputs) {
        if (!slot.in_use) {
            output = &slot;
            break;
        }
    }
    // More outputs than this are left uncovered rather than refused.
    if (output == nullptr || version < 2) {
        return;
    }
    *output = WaylandOutput{};
    output->in_use = true;
    output->name = name;
    output->place.scale = 1;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(wayland_screen.registry, name, &wl_output_interface, std::min(version, 3u)));
    wl_output_add_listener(output->output, &output_listener, output);
    if (wayland_screen.xdg_output_manager != nullptr) {
        output->xdg_output = zxdg_output_manager_v1_get_xdg_output(wayland_screen.xdg_output_manager, output->output);
        zxdg_output_v1_add_listener(output->xdg_output, &xdg_output_listener, output);
    }
}

bool remove_output(std::uint32_t name) {
    for (WaylandOutput& output : wayland_screen.outputs) {
        if (!output.in_use || output.name != name) {
            continue;
        }
        close_output_surface(&output);
        if (output.xdg_output != nullptr) {
            zxdg_output_v1_destroy(output.xdg_output);
        }
        // wl_output.release is version 3's.
        if (wl_output_get_version(output.output) >= 3) {
            wl_output_release(output.output);
        } else {
            wl_output_destroy(output.output);
        }
        bool showed_frame = wayland_screen.frame_output == &output;
        output = WaylandOutput{};
        if (showed_frame) {
            wayland_screen.frame_output = nullptr;
            choose_frame_output();
        }
        if (wayland_screen.shown) {
            ask_full_screen_again();
        }
        return true;
    }
    return false;
}

void choose_frame_output() {
    OutputPlace places[MOST_MONITORS];
    bool usable[MOST_MONITORS];
    for (int i = 0; i < MOST_MONITORS; ++i) {
        const WaylandOutput& output = wayland_screen.outputs[i];
        places[i] = output.place;
        usable[i] = output.in_use && output.described && !output.closed;
    }
    int chosen = frame_output_index(places, usable, MOST_MONITORS);
    WaylandOutput* frame_output = chosen >= 0 ? &wayland_screen.outputs[chosen] : nullptr;
    // The frame stays where it is while that output lasts.
    if (wayland_screen.frame_output != nullptr && wayland_screen.frame_output->in_use &&
        !wayland_screen.frame_output->closed) {
        return;
    }
    wayland_screen.frame_output = frame_output;
    wayland_screen.planned = false;
    wayland_screen.frame_pending = false;
    for (WaylandOutput& output : wayland_screen.outputs) {
        bool shows = &output == frame_output;
        if (output.shows_frame != shows) {
            output.shows_frame = shows;
            output.black_shown = false;
        }
    }
}
