// The fake compositor's protocol objects: just enough of wl_compositor,
// wl_shm, wl_output and xdg_wm_base for the Wayland screen, each request
// taken and most of them ignored. A surface gets its size as its output's
// (after the output's delay, or never) once it asks; a buffer goes back as
// soon as it is committed, unless the case keeps them; frame callbacks are
// answered 60 times a second, unless the case says they never are.
#include "fake_compositor.h"

#include <algorithm>
#include <ctime>

#include "xdg-shell-server-protocol.h"

// Serves the Wayland client under test from one global state, which the cases set beforehand and
// read afterwards. start_compositor publishes the globals, so the outputs and offered shells it
// reads must be set by then. From there each call of serve sends what is due by the clock, flushes
// it and dispatches requests to the handlers here. Those handlers meet in a Surface: role and
// output requests fill it in, a commit without a buffer plans its size, a later pass sends that
// size, and commits with a buffer are counted. Destroy handlers unlink whatever goes, so no list
// or Surface keeps a pointer to a freed resource of theirs.
Fake fake;

// Monotonic, so a change of the wall clock shifts no deadline; only differences between two
// results mean anything. 12 s and 345678901 ns give 12345.
std::int64_t now_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace {

// --- wl_surface, wl_region, wl_callback ---

void callback_destroyed(wl_resource* callback) {
    // Runs both when a client goes with callbacks unanswered and when answer_what_is_due destroys
    // one it has answered. In the second case the list was already swapped out, so nothing is
    // found.
    for (auto it = fake.frame_callbacks.begin(); it != fake.frame_callbacks.end(); ++it) {
        if (*it == callback) {
            fake.frame_callbacks.erase(it);
            return;
        }
    }
}

// The destroy request of several interfaces. Clean-up is left to the resource's own destroy
// handler, which also runs when the client disconnects without asking.
void destroy_resource(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

void surface_attach(wl_client*, wl_resource* resource, wl_resource* buffer, std::int32_t, std::int32_t) {
    // Only remembered here; surface_commit acts on it. Attaching null makes the next commit count
    // as one without a buffer.
    static_cast<Surface*>(wl_resource_get_user_data(resource))->attached = buffer;
}
void surface_damage(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void surface_frame(wl_client* client, wl_resource*, std::uint32_t id) {
    // The callback joins one list shared by all surfaces and is answered at the next refresh,
    // without waiting for a commit.
    wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    wl_resource_set_implementation(callback, nullptr, nullptr, callback_destroyed);
    fake.frame_callbacks.push_back(callback);
}
void surface_region(wl_client*, wl_resource*, wl_resource*) {}

// Each output's part of a toplevel over the whole layout: its lit pixels.
void count_lit_pixels(Surface* surface, wl_shm_buffer* buffer) {
    int width = wl_shm_buffer_get_width(buffer);
    int height = wl_shm_buffer_get_height(buffer);
    int stride = wl_shm_buffer_get_stride(buffer);
    // The layout ends at the furthest right edge: outputs of 1024 at x 0 and 800 at x 1024 make it
    // 1824 wide.
    int layout_width = 0;
    for (const Output& output : fake.outputs) {
        layout_width = std::max(layout_width, output.x + output.width);
    }
    // Starts again from zero, so the counts describe the latest buffer and not a sum over frames.
    surface->lit_on_output.assign(fake.outputs.size(), 0);
    // The memory belongs to the client, which could shrink its file; between begin and end
    // libwayland catches the SIGBUS that reading past the end would raise.
    wl_shm_buffer_begin_access(buffer);
    const unsigned char* data = static_cast<const unsigned char*>(wl_shm_buffer_get_data(buffer));
    for (std::size_t i = 0; i < fake.outputs.size(); ++i) {
        const Output& output = fake.outputs[i];
        // Layout coordinates scaled to the buffer's pixels, multiplying first to keep precision.
        // With a layout of 1824, the output at x 1024 covers columns 1024 to 1824 of a buffer 1824
        // wide, and 512 to 912 of one 912 wide.
        int from = output.x * width / layout_width;
        int to = (output.x + output.width) * width / layout_width;
        // The first output's height stands for the buffer's full height: with 768 and 600 and a
        // buffer of 768 rows, the second output gets 600. The loop's limit keeps an output taller
        // than the first inside the buffer.
        int rows = output.height * height / fake.outputs[0].height;
        for (int y = 0; y < std::min(rows, height); ++y) {
            // The stride is in bytes, so it is added before the cast to 32-bit pixels.
            const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = from; x < to; ++x) {
                // The mask drops the top byte, so 0xff000000 counts as black.
                surface->lit_on_output[i] += (row[x] & 0xffffff) != 0 ? 1 : 0;
            }
        }
    }
    wl_shm_buffer_end_access(buffer);
}

// The first commit, without a buffer, asks for the size; each one with a
// buffer is a frame (or a black picture), whose buffer goes back at once
// unless the case keeps them.
void surface_commit(wl_client*, wl_resource* resource) {
    Surface* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    if (surface->attached != nullptr) {
        // A posted error is fatal to the client's connection. Returning here leaves the refused
        // buffer out of all the counts below.
        if (fake.refuses_buffers) {
            wl_resource_post_error(resource, WL_SURFACE_ERROR_INVALID_SIZE, "the fake compositor refuses the buffer");
            return;
        }
        ++fake.buffer_commits;
        // Negative means no buffer yet. A case that starts the saver again sets it back to -1, and
        // the next buffer is then timed as a first one.
        if (fake.first_buffer_ms < 0) {
            fake.first_buffer_ms = now_ms();
            for (const Surface* each : fake.surfaces) {
                fake.configured_before_first_buffer += each->configured ? 1 : 0;
            }
        }
        // Numbered once, at the surface's first buffer; later frames keep the number.
        if (surface->map_order == 0) {
            surface->map_order = ++fake.surfaces_shown;
        }
        // Null for a buffer that is not shared memory: its size stays unrecorded, but it is still
        // counted and released.
        wl_shm_buffer* buffer = wl_shm_buffer_get(surface->attached);
        if (buffer != nullptr) {
            surface->buffer_width = wl_shm_buffer_get_width(buffer);
            surface->buffer_height = wl_shm_buffer_get_height(buffer);
            // Counted before the release below, after which the client may draw into the buffer
            // again.
            if (fake.counts_lit_pixels) {
                count_lit_pixels(surface, buffer);
            }
        }
        if (fake.releases_buffers) {
            wl_buffer_send_release(surface->attached);
        }
        // Without this, a later commit with nothing newly attached would count the same buffer as
        // another frame.
        surface->attached = nullptr;
        return;
    }
    // Planned once, and only with a role and a known output. A delay of 300 at time 5000 makes the
    // size due at 5300; a delay of -1 never gets past this test.
    if ((surface->toplevel != nullptr || surface->layer_surface != nullptr) && surface->output != nullptr &&
        !surface->configure_planned && surface->output->configure_delay_ms >= 0) {
        surface->configure_planned = true;
        surface->configure_at_ms = now_ms() + surface->output->configure_delay_ms;
    }
}
void surface_int(wl_client*, wl_resource*, std::int32_t) {}

// The shell's objects may outlive their surface (a client that ends goes
// all at once): they forget it.
void surface_destroyed(wl_resource* resource) {
    // The role objects share this Surface as their user data. Nulling it before the delete is what
    // lets their handlers test for a surface that went first.
    Surface* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    for (wl_resource* role : {surface->xdg_surface, surface->toplevel, surface->layer_surface}) {
        if (role != nullptr) {
            wl_resource_set_user_data(role, nullptr);
        }
    }
    // Taken out before it is freed, as the passes and the cases follow every pointer in this list.
    for (auto it = fake.surfaces.begin(); it != fake.surfaces.end(); ++it) {
        if (*it == surface) {
            fake.surfaces.erase(it);
            break;
        }
    }
    delete surface;
}

// Entries stand in the protocol's request order. The last, offset, came with version 5 of
// wl_surface; wl_compositor is offered at version 4 and surfaces inherit that, so the null is not
// reached.
const struct wl_surface_interface surface_implementation = {
    destroy_resource, surface_attach, surface_damage, surface_frame,  surface_region, surface_region,
    surface_commit,   surface_int,    surface_int,    surface_damage, nullptr};

void region_rectangle(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
const struct wl_region_interface region_implementation = {destroy_resource, region_rectangle, region_rectangle};

void create_surface(wl_client* client, wl_resource* resource, std::uint32_t id) {
    // The braces zero every field, which the rest relies on: null roles, nothing planned,
    // map_order 0. The resource owns the Surface, and surface_destroyed frees it.
    Surface* surface = new Surface{};
    surface->surface = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface->surface, &surface_implementation, surface, surface_destroyed);
    fake.surfaces.push_back(surface);
}
void create_region(wl_client* client, wl_resource* resource, std::uint32_t id) {
    wl_resource* region = wl_resource_create(client, &wl_region_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(region, &region_implementation, nullptr, nullptr);
}
const struct wl_compositor_interface compositor_implementation = {create_surface, create_region};

void bind_compositor(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &compositor_implementation, nullptr, nullptr);
}

// --- wl_output ---

const struct wl_output_interface output_implementation = {destroy_resource};

// Sent on bind and again on a resize. The done event comes last because it tells the client to
// apply the events before it as one change. The rate is in mHz, so 60000 is 60 Hz.
void describe_output(wl_resource* resource, const Output* output) {
    wl_output_send_geometry(resource, output->x, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "fake", "fake",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, output->width, output->height,
                        60000);
    wl_output_send_scale(resource, 1);
    wl_output_send_done(resource);
}

void output_resource_destroyed(wl_resource* resource) {
    Output* output = static_cast<Output*>(wl_resource_get_user_data(resource));
    // resize_output sends to every resource in this list, so a destroyed one must not stay in it.
    output->resources.erase(std::remove(output->resources.begin(), output->resources.end(), resource),
                            output->resources.end());
}

void bind_output(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    Output* output = static_cast<Output*>(data);
    wl_resource* resource = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &output_implementation, data, output_resource_destroyed);
    output->resources.push_back(resource);
    describe_output(resource, output);
}

// --- xdg_wm_base, xdg_surface, xdg_toplevel ---

void toplevel_set_fullscreen(wl_client*, wl_resource* resource, wl_resource* output) {
    Surface* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    if (surface != nullptr) {
        // With no output named, the surface has none and surface_commit plans no size for it.
        surface->output = output != nullptr ? static_cast<const Output*>(wl_resource_get_user_data(output)) : nullptr;
    }
}

void toplevel_destroyed(wl_resource* resource) {
    Surface* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    if (surface != nullptr) {
        // Makes has_role false, so a size still due is not sent to a freed object, and
        // surface_destroyed no longer touches it.
        surface->toplevel = nullptr;
    }
}

void xdg_surface_destroyed(wl_resource* resource) {
    Surface* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    if (surface != nullptr) {
        surface->xdg_surface = nullptr;
    }
}
void toplevel_string(wl_client*, wl_resource*, const char*) {}
void toplevel_nothing(wl_client*, wl_resource*) {}
void toplevel_parent(wl_client*, wl_resource*, wl_resource*) {}
void toplevel_menu(wl_client*, wl_resource*, wl_resource*, std::uint32_t, std::int32_t, std::int32_t) {}
void toplevel_move(wl_client*, wl_resource*, wl_resource*, std::uint32_t) {}
void toplevel_resize(wl_client*, wl_resource*, wl_resource*, std::uint32_t, std::uint32_t) {}
void toplevel_size(wl_client*, wl_resource*, std::int32_t, std::int32_t) {}

const struct xdg_toplevel_interface toplevel_implementation = {
    destroy_resource, toplevel_parent,         toplevel_string,  toplevel_string, toplevel_menu,
    toplevel_move,    toplevel_resize,         toplevel_size,    toplevel_size,   toplevel_nothing,
    toplevel_nothing, toplevel_set_fullscreen, toplevel_nothing, toplevel_nothing};

void xdg_surface_get_toplevel(wl_client* client, wl_resource* resource, std::uint32_t id) {
    Surface* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    // The toplevel gets the same Surface as its xdg_surface, so a request on either reaches the
    // same state.
    surface->toplevel = wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface->toplevel, &toplevel_implementation, surface, toplevel_destroyed);
}
void xdg_surface_get_popup(wl_client*, wl_resource*, std::uint32_t, wl_resource*, wl_resource*) {}
void xdg_surface_geometry(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
// Acknowledged serials are not compared with those sent.
void xdg_surface_ack(wl_client*, wl_resource*, std::uint32_t) {}

const struct xdg_surface_interface xdg_surface_implementation = {
    destroy_resource, xdg_surface_get_toplevel, xdg_surface_get_popup, xdg_surface_geometry, xdg_surface_ack};

void get_xdg_surface(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* surface_resource) {
    Surface* surface = static_cast<Surface*>(wl_resource_get_user_data(surface_resource));
    surface->xdg_surface = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface->xdg_surface, &xdg_surface_implementation, surface, xdg_surface_destroyed);
}
void create_positioner(wl_client*, wl_resource*, std::uint32_t) {}
// Answers to pings are ignored: a client that never pongs is treated no differently.
void pong(wl_client*, wl_resource*, std::uint32_t) {}

const struct xdg_wm_base_interface wm_base_implementation = {destroy_resource, create_positioner, get_xdg_surface,
                                                             pong};

void wm_base_destroyed(wl_resource*) {
    // Stops the pings; answer_what_is_due skips them while this is null.
    fake.wm_base = nullptr;
}

void bind_wm_base(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    fake.wm_base = wl_resource_create(client, &xdg_wm_base_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(fake.wm_base, &wm_base_implementation, nullptr, wm_base_destroyed);
}

// --- the run ---

void send_configure(Surface* surface) {
    int width = 0;
    int height = 0;
    // Read at sending time, so a resize between planning and sending is taken into account.
    configured_size(*surface->output, &width, &height);
    // Keeps later passes from sending the size again; after this only resize_output does.
    surface->configured = true;
    if (surface->layer_surface != nullptr) {
        send_layer_configure(surface, width, height);
        return;
    }
    wl_array states;
    wl_array_init(&states);
    *static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t))) = XDG_TOPLEVEL_STATE_FULLSCREEN;
    xdg_toplevel_send_configure(surface->toplevel, width, height, &states);
    wl_array_release(&states);
    // Must follow the toplevel's event: in xdg-shell this one closes the sequence, and the client
    // acts on the size only when it arrives.
    xdg_surface_send_configure(surface->xdg_surface, ++fake.serial);
}

bool has_role(const Surface* surface) {
    // An xdg surface needs both objects, as send_configure uses both. It is asked again when a
    // size is due, since the client may have destroyed one since its commit.
    return surface->layer_surface != nullptr || (surface->toplevel != nullptr && surface->xdg_surface != nullptr);
}

// The timed part of a pass: pings, sizes due, frame callbacks answered.
void answer_what_is_due() {
    std::int64_t now = now_ms();
    if (fake.ping_every_ms > 0 && fake.wm_base != nullptr && now >= fake.next_ping_ms) {
        xdg_wm_base_send_ping(fake.wm_base, ++fake.serial);
        // Counted from now and not from the missed time, so a slow pass is not followed by a burst
        // of pings.
        fake.next_ping_ms = now + fake.ping_every_ms;
    }
    for (Surface* surface : fake.surfaces) {
        if (surface->configure_planned && !surface->configured && now >= surface->configure_at_ms &&
            has_role(surface)) {
            send_configure(surface);
        }
    }
    // A 60 Hz output's pace: at most one answer a refresh.
    std::int64_t now_us = now * 1000;
    if (fake.frame_callbacks_answered && now_us >= fake.next_frame_us) {
        // Stepping from the due time keeps the average pace: due at 1000000 and answered at
        // 1002000, the next is due at 1016667. Answered at 1050000, that time has passed too, so
        // the next becomes 1066667 and missed refreshes are not made up.
        fake.next_frame_us += 16667;
        if (fake.next_frame_us <= now_us) {
            fake.next_frame_us = now_us + 16667;
        }
        std::vector<wl_resource*> due;
        // Destroying a callback runs callback_destroyed, which erases from fake.frame_callbacks;
        // walking that list directly would break the loop's iterators.
        due.swap(fake.frame_callbacks);
        for (wl_resource* callback : due) {
            // The time is cut to the protocol's 32 bits and so wraps. A callback is done only
            // once, hence the destroy right after.
            wl_callback_send_done(callback, static_cast<std::uint32_t>(now));
            wl_resource_destroy(callback);
        }
    }
}

}  // namespace

bool start_compositor() {
    fake.display = wl_display_create();
    if (fake.display == nullptr || wl_display_add_socket(fake.display, "fake-wayland") != 0 ||
        wl_display_init_shm(fake.display) != 0) {
        return false;
    }
    wl_global_create(fake.display, &wl_compositor_interface, 4, nullptr, bind_compositor);
    for (Output& output : fake.outputs) {
        // Each global carries the address of its Output, which bind_output gets back as its data.
        output.global = wl_global_create(fake.display, &wl_output_interface, 3, &output, bind_output);
    }
    if (fake.offers_xdg_shell) {
        wl_global_create(fake.display, &xdg_wm_base_interface, 2, nullptr, bind_wm_base);
    }
    if (fake.offers_layer_shell) {
        offer_layer_shell();
    }
    return true;
}

void serve(int timeout_ms) {
    answer_what_is_due();
    // Flushed before the wait, or events just queued would sit through the timeout. Those queued
    // by handlers during the dispatch, such as buffer releases, go out with the next call.
    wl_display_flush_clients(fake.display);
    wl_event_loop_dispatch(wl_display_get_event_loop(fake.display), timeout_ms);
}

void configured_size(const Output& output, int* width, int* height) {
    *width = output.width;
    *height = output.height;
    // The layout's size replaces the output's own: 1024 x 768 beside 800 x 600 gives 1824 x 768
    // for either output. An output that was removed still counts, as it stays in fake.outputs.
    if (fake.toplevels_over_layout) {
        *width = 0;
        for (const Output& each : fake.outputs) {
            *width = std::max(*width, each.x + each.width);
            *height = std::max(*height, each.height);
        }
    }
}

Output& add_output(int x, int width, int height) {
    // Adding at the end of a deque moves no element, so earlier globals, surfaces and the
    // reference returned here stay valid. The delay of 0 makes a size due as soon as it is asked
    // for.
    fake.outputs.push_back(Output{x, width, height, 0, nullptr, {}});
    Output& output = fake.outputs.back();
    output.global = wl_global_create(fake.display, &wl_output_interface, 3, &output, bind_output);
    return output;
}

void remove_output(Output& output) {
    if (output.global != nullptr) {
        // Only the global goes. The Output itself stays, because surfaces and bound resources may
        // still point to it; the null makes a second call do nothing.
        wl_global_destroy(output.global);
        output.global = nullptr;
    }
}

void resize_output(Output& output, int width, int height) {
    // Stored first, since both loops below send what they read from the output.
    output.width = width;
    output.height = height;
    for (wl_resource* resource : output.resources) {
        describe_output(resource, &output);
    }
    for (Surface* surface : fake.surfaces) {
        // A surface still waiting for its first size is passed over; it gets the new one when its
        // delay ends.
        if (surface->output == &output && surface->configured && has_role(surface)) {
            send_configure(surface);
        }
    }
}
