// The fake compositor's layer shell (zwlr_layer_shell_v1 at version 4, from
// the Wayland screen's own description of it): a layer surface is its
// output's size once it asks, and is closed on the case's cue.
#include "fake_compositor.h"
#include "wlr-layer-shell-unstable-v1-server-protocol.h"

namespace {

// Serves both tables below. Destroying a layer surface's resource runs layer_surface_destroyed;
// the shell's has no such hook.
void destroy_resource(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

// libwayland also calls this when the client goes away without a destroy request. Clearing the
// pointer keeps close_layer_surfaces from sending to a freed resource.
void layer_surface_destroyed(wl_resource* resource) {
    Surface* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    if (surface != nullptr) {
        surface->layer_surface = nullptr;
    }
}

// These requests are taken and ignored, but each needs a function, since libwayland calls through
// the table without checking for null.
void set_size(wl_client*, wl_resource*, std::uint32_t, std::uint32_t) {}
void set_anchor(wl_client*, wl_resource*, std::uint32_t) {}
void set_exclusive_zone(wl_client*, wl_resource*, std::int32_t) {}
void set_margin(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void set_keyboard_interactivity(wl_client*, wl_resource*, std::uint32_t) {}
void get_popup(wl_client*, wl_resource*, wl_resource*) {}
void ack_configure(wl_client*, wl_resource*, std::uint32_t) {}
void set_layer(wl_client*, wl_resource*, std::uint32_t) {}

// The order is the protocol's: a request is dispatched by its position here, so destroy must stay
// between ack_configure and set_layer.
const struct zwlr_layer_surface_v1_interface layer_surface_implementation = {
    set_size,  set_anchor,    set_exclusive_zone, set_margin, set_keyboard_interactivity,
    get_popup, ack_configure, destroy_resource,   set_layer};

void get_layer_surface(wl_client* client, wl_resource* shell, std::uint32_t id, wl_resource* surface_resource,
                       wl_resource* output, std::uint32_t, const char*) {
    Surface* surface = static_cast<Surface*>(wl_resource_get_user_data(surface_resource));
    surface->layer_surface =
        wl_resource_create(client, &zwlr_layer_surface_v1_interface, wl_resource_get_version(shell), id);
    wl_resource_set_implementation(surface->layer_surface, &layer_surface_implementation, surface,
                                   layer_surface_destroyed);
    // A client may leave the output to the compositor by passing null; it gets the first one, so
    // fake.outputs must not be empty. The address is kept, so the outputs must stay where they are
    // while surfaces point to them.
    surface->output =
        output != nullptr ? static_cast<const Output*>(wl_resource_get_user_data(output)) : &fake.outputs.front();
}

const struct zwlr_layer_shell_v1_interface layer_shell_implementation = {get_layer_surface, destroy_resource};

void bind_layer_shell(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &zwlr_layer_shell_v1_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &layer_shell_implementation, nullptr, nullptr);
}

}  // namespace

// fake.display must exist by now. 4 is the highest version a client can bind.
void offer_layer_shell() {
    wl_global_create(fake.display, &zwlr_layer_shell_v1_interface, 4, nullptr, bind_layer_shell);
}

void send_layer_configure(Surface* surface, int width, int height) {
    // Each configure takes a fresh serial, though ack_configure does not check which one comes
    // back. The surface must have its layer surface already.
    zwlr_layer_surface_v1_send_configure(surface->layer_surface, ++fake.serial, static_cast<std::uint32_t>(width),
                                         static_cast<std::uint32_t>(height));
}

void close_layer_surfaces(const Output& output) {
    for (Surface* surface : fake.surfaces) {
        // Outputs are compared by address, so the caller must pass the element of fake.outputs
        // itself; a copy would match nothing.
        if (surface->layer_surface != nullptr && surface->output == &output) {
            zwlr_layer_surface_v1_send_closed(surface->layer_surface);
        }
    }
}
