// The frame on the frame output and black on the others.
//
// The frame goes through the scaler ASHFLY_SCALER names, sharp by default,
// into the idle one of the output's two buffers at its real size, black bars
// included (a buffer does not keep the picture of the one before it). Each
// present asks for a frame callback, and the next vertical-blank wait returns
// when it comes: the compositor paces the saver, and an output that is hidden
// or powered down sends none, so nothing is drawn for it. A black output is
// drawn once per size.
#include <cstring>

#include "platform/backend.h"
#include "platform/desktop/settings.h"
#include "platform/wayland/wayland_screen.h"

namespace {

constexpr int FRAME_CALLBACK_PATIENCE_MS = 1000;

bool scaler_chosen = false;
Scaler scaler = SCALER_SHARP;

void on_frame_done(void* data, wl_callback* callback, std::uint32_t) {
    WaylandOutput* output = static_cast<WaylandOutput*>(data);
    wl_callback_destroy(callback);
    output->frame_callback = nullptr;
    if (output == wayland_screen.frame_output) {
        wayland_screen.frame_pending = false;
    }
}

const wl_callback_listener frame_listener = {on_frame_done};

// count buffers of the size the output's surface needs now; true when there
// are none.
bool buffers_for(WaylandOutput* output, int width, int height, int count) {
    const WaylandBuffer& first = output->buffers[0];
    if (first.buffer != nullptr && first.width == width && first.height == height &&
        output->buffers[count - 1].buffer != nullptr) {
        return false;
    }
    return make_output_buffers(output, width, height, count);
}

}  // namespace

OutputBuffer output_buffer(const WaylandOutput* output) {
    return output_buffer_for(output->surface_width, output->surface_height, output->place,
                             wayland_screen.viewporter != nullptr);
}

void attach_buffer(WaylandOutput* output, WaylandBuffer* buffer, const OutputBuffer& size, int left, int top, int width,
                   int height) {
    if (output->viewport != nullptr) {
        bool stretched = size.through_viewport || buffer->width != size.width;
        wp_viewport_set_destination(output->viewport, stretched ? output->surface_width : -1,
                                    stretched ? output->surface_height : -1);
    }
    wl_surface_set_buffer_scale(output->surface,
                                size.through_viewport || buffer->width != size.width ? 1 : size.buffer_scale);
    wl_surface_attach(output->surface, buffer->buffer, 0, 0);
    wl_surface_damage_buffer(output->surface, left, top, width, height);
    buffer->busy = true;
}

void present_on_frame_output(const unsigned char* frame, int pitch, int bits_per_pixel) {
    WaylandScreen& screen = wayland_screen;
    WaylandOutput* output = screen.frame_output;
    if (output == nullptr || output->surface == nullptr || !output->configured || screen.lost) {
        return;
    }
    if (!scaler_chosen) {
        scaler = scaler_setting(false).scaler;
        scaler_chosen = true;
    }
    OutputBuffer size = output_buffer(output);
    if (buffers_for(output, size.width, size.height, 2)) {
        return;
    }
    if (!screen.planned || screen.plan.screen_width != size.width || screen.plan.screen_height != size.height) {
        screen.planned = !scale_plan_make(&screen.plan, scaler, size.width, size.height);
        if (!screen.planned) {
            return;
        }
    }
    WaylandBuffer* buffer = idle_output_buffer(output);
    // Both still on screen: this frame is not shown, as a late one on X.
    if (buffer == nullptr) {
        return;
    }
    // The black around the frame's area stays in each buffer once drawn.
    scale_frame(&screen.plan, frame, bits_per_pixel / 8, pitch, buffer->pixels, buffer->stride, !buffer->bars_drawn);
    const ScalePlan& plan = screen.plan;
    if (buffer->bars_drawn) {
        attach_buffer(output, buffer, size, plan.left, plan.top, plan.width, plan.height);
    } else {
        attach_buffer(output, buffer, size, 0, 0, buffer->width, buffer->height);
    }
    buffer->bars_drawn = true;
    if (output->frame_callback == nullptr) {
        output->frame_callback = wl_surface_frame(output->surface);
        wl_callback_add_listener(output->frame_callback, &frame_listener, output);
    }
    screen.frame_pending = true;
    wl_surface_commit(output->surface);
    wl_display_flush(screen.display);
}

void show_black_outputs() {
    WaylandScreen& screen = wayland_screen;
    if (screen.lost) {
        return;
    }
    for (WaylandOutput& output : screen.outputs) {
        if (!output.in_use || output.surface == nullptr || !output.configured || output.black_shown ||
            (output.shows_frame && screen.planned)) {
            continue;
        }
        // One buffer that never changes, small where the viewport stretches it.
        OutputBuffer size = output_buffer(&output);
        int width = size.width;
        int height = size.height;
        if (output.viewport != nullptr) {
            int divisor = black_buffer_divisor(output.surface_width, output.surface_height);
            width = output.surface_width / divisor;
            height = output.surface_height / divisor;
        }
        if (buffers_for(&output, width, height, 1)) {
            continue;
        }
        WaylandBuffer* buffer = idle_output_buffer(&output);
        if (buffer == nullptr) {
            continue;
        }
        std::memset(buffer->pixels, 0, static_cast<std::size_t>(buffer->stride) * static_cast<std::size_t>(height));
        buffer->bars_drawn = false;
        attach_buffer(&output, buffer, size, 0, 0, width, height);
        wl_surface_commit(output.surface);
        output.black_shown = true;
    }
    wl_display_flush(screen.display);
}

void wait_for_frame_callback() {
    WaylandScreen& screen = wayland_screen;
    unsigned long posts_before = message_queue_posts();
    // A hidden output sends no callback: the wait sleeps until it does, or
    // until input, a signal or the compositor's end gives the loop work.
    // An output the compositor turned off may keep its surface and send no
    // callback at all: after a second the frame goes on, once a second,
    // however many other events came meanwhile.
    std::int64_t given_up_at = steady_clock_ms() + FRAME_CALLBACK_PATIENCE_MS;
    while (screen.frame_pending && !screen.lost && message_queue_posts() == posts_before &&
           steady_clock_ms() < given_up_at) {
        if (close_on_signal()) {
            return;
        }
        dispatch_events(250);
        surfaces_after_dispatch();
        show_black_outputs();
    }
}
