// The compositor's outputs: where each lies in the layout, its size and
// scale, and which one shows the frame (placement.h says which). Every output
// the compositor announces is covered, however many there are. An output
// that appears while the saver runs gets its surface at once; one that goes
// takes its surface with it, and the frame moves to the output chosen next.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/wayland/wayland_screen.h"

namespace {

// Keeps the compositor's outputs in a fixed table of slots, filled and emptied as outputs come and
// go. A slot's address is the data pointer of its listeners, so the handlers write straight into
// the slot, and it must stay put while its proxies live. Position and size gather in place; the
// first done event marks the slot described, and until then choose_frame_output passes it over. If
// the saver is already shown, that event also opens the output's surface.
WaylandOutput* output_of(void* data) {
    return static_cast<WaylandOutput*>(data);
}

// The transforms that turn an output a quarter, with or without a flip.
bool turned_a_quarter(int transform) {
    return (transform & WL_OUTPUT_TRANSFORM_90) != 0;
}

void on_geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                 const char*, const char*, std::int32_t transform) {
    WaylandOutput* output = output_of(data);
    output->transform = transform;
    // The xdg-output position is the logical one; this is only a fallback.
    if (output->xdg_output == nullptr) {
        output->place.x = x;
        output->place.y = y;
    }
}

void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
             std::int32_t refresh) {
    WaylandOutput* output = output_of(data);
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        output->mode_width = width;
        output->mode_height = height;
        output->refresh_mhz = refresh;
    }
}

// The mode's pixels as the layout shows them, and without xdg-output the
// size in the layout they give at the whole scale.
void take_mode(WaylandOutput* output) {
    bool turned = turned_a_quarter(output->transform);
    output->place.pixel_width = turned ? output->mode_height : output->mode_width;
    output->place.pixel_height = turned ? output->mode_width : output->mode_height;
    if (output->xdg_output == nullptr) {
        int scale = std::max(output->place.scale, 1);
        output->place.width = output->place.pixel_width / scale;
        output->place.height = output->place.pixel_height / scale;
    }
}

void on_done(void* data, wl_output*) {
    WaylandOutput* output = output_of(data);
    take_mode(output);
    // A new size or scale gives the frame a new plan.
    output->black_shown = false;
    if (output->shows_frame) {
        wayland_screen.planned = false;
    }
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

// Filled by position, so the order must stay that of the wl_output events.
const wl_output_listener output_listener = {on_geometry, on_mode, on_done, on_scale, on_name, on_description};

void on_logical_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    output_of(data)->place.x = x;
    output_of(data)->place.y = y;
}

void on_logical_size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    output_of(data)->place.width = width;
    output_of(data)->place.height = height;
}

// Empty but needed: libwayland aborts when an event arrives whose listener entry is null.
void on_xdg_done(void*, zxdg_output_v1*) {}
void on_xdg_name(void*, zxdg_output_v1*, const char*) {}
void on_xdg_description(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener xdg_output_listener = {on_logical_position, on_logical_size, on_xdg_done, on_xdg_name,
                                                     on_xdg_description};

// The outputs' bounding box in the layout.
OutputPlace layout_box() {
    bool any = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    for (const WaylandOutput& output : wayland_screen.outputs) {
        if (!output.in_use || !output.described) {
            continue;
        }
        const OutputPlace& place = output.place;
        left = any ? std::min(left, place.x) : place.x;
        top = any ? std::min(top, place.y) : place.y;
        right = any ? std::max(right, place.x + place.width) : place.x + place.width;
        bottom = any ? std::max(bottom, place.y + place.height) : place.y + place.height;
        any = true;
    }
    OutputPlace box = {};
    box.x = left;
    box.y = top;
    box.width = right - left;
    box.height = bottom - top;
    return box;
}

}  // namespace

void add_output(std::uint32_t name, std::uint32_t version) {
    if (version < 2) {
        return;
    }
    WaylandOutput* output = nullptr;
    for (WaylandOutput& slot : wayland_screen.outputs) {
        if (!slot.in_use) {
            output = &slot;
            break;
        }
    }
    if (output == nullptr) {
        wayland_screen.outputs.emplace_back();
        output = &wayland_screen.outputs.back();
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
        // Clears in_use, which frees the slot for add_output and keeps choose_frame_output from
        // picking it again.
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
    // The name belongs to no output held here.
    return false;
}

void choose_frame_output() {
    std::deque<WaylandOutput>& outputs = wayland_screen.outputs;
    int count = static_cast<int>(outputs.size());
    std::vector<OutputPlace> places(outputs.size());
    std::unique_ptr<bool[]> usable(new bool[outputs.size() + 1]);
    for (int i = 0; i < count; ++i) {
        const WaylandOutput& output = outputs[static_cast<std::size_t>(i)];
        places[static_cast<std::size_t>(i)] = output.place;
        usable[i] = output.in_use && output.described && !output.closed;
    }
    int chosen = frame_output_index(places.data(), usable.get(), count);
    WaylandOutput* frame_output = chosen >= 0 ? &outputs[static_cast<std::size_t>(chosen)] : nullptr;
    // The frame stays where it is while that output lasts.
    if (wayland_screen.frame_output != nullptr && wayland_screen.frame_output->in_use &&
        !wayland_screen.frame_output->closed) {
        return;
    }
    wayland_screen.frame_output = frame_output;
    wayland_screen.planned = false;
    wayland_screen.frame_pending = false;
    for (WaylandOutput& output : outputs) {
        bool shows = &output == frame_output;
        if (output.shows_frame != shows) {
            output.shows_frame = shows;
            output.black_shown = false;
            output.framed = false;
        }
    }
}

OutputPlace surface_place(const WaylandOutput* output) {
    return surface_place_for(output->surface_width, output->surface_height, output->place, layout_box(),
                             surface_on_own_output(output));
}

// A layer surface lies on its output by what it is; a toplevel larger than
// its output's logical size does not, where that size is known: from
// xdg-output, or at scale 1, where it is the mode's (a compositor says a
// fractional scale as the whole one above it, which the mode divides into
// no logical size).
bool surface_on_own_output(const WaylandOutput* output) {
    bool size_known = output->xdg_output != nullptr || output->place.scale == 1;
    return output->layer_surface != nullptr || !size_known ||
           surface_fits_output(output->surface_width, output->surface_height, output->place);
}
