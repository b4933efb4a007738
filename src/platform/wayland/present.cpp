// The frame on the frame output and black on the others.
//
// The frame goes through the scaler ASHFLY_SCALER names, sharp by default,
// into the idle one of the output's two buffers at its real size, black bars
// included (a buffer does not keep the picture of the one before it). Each
// present asks for a frame callback, and the next vertical-blank wait returns
// when it comes: the compositor paces the saver, and an output that is hidden
// or powered down sends none, so nothing is drawn for it. A pass that
// commits nothing (no output left, a surface without its size yet, both
// buffers still held, none to be had) is paced by a steady clock at the
// output's refresh instead. A black output is drawn once per size; the
// frame's output keeps its last frame until the next one.
//
// A surface larger than its output (a kiosk compositor gives every toplevel
// the whole layout) gets the frame on the frame output's part of it, black
// around; the other outputs' surfaces, which would cover it, stay unshown.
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

bool same_area(const BufferArea& a, const BufferArea& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// The idle one of the frame output's two buffers, and the plan for the
// frame's area of it; null when there is none to draw in.
WaylandBuffer* frame_buffer_for(WaylandOutput* output, const OutputBuffer& size, const BufferArea& area) {
    WaylandScreen& screen = wayland_screen;
    if (!scaler_chosen) {
        scaler = scaler_setting(false).scaler;
        scaler_chosen = true;
    }
    // New buffers start black, outside the area too, where scaling draws none.
    if (!same_area(area, screen.plan_area)) {
        destroy_output_buffers(output);
        screen.planned = false;
    }
    if (buffers_for(output, size.width, size.height, 2)) {
        return nullptr;
    }
    if (!screen.planned || screen.plan.screen_width != area.width || screen.plan.screen_height != area.height) {
        screen.plan_area = area;
        screen.planned = !scale_plan_make(&screen.plan, scaler, area.width, area.height);
        if (!screen.planned) {
            return nullptr;
        }
    }
    // Both still on screen: this frame is not shown, as a late one on X.
    return idle_output_buffer(output);
}

// A surface that reaches past its output would cover the frame, and under
// a compositor that gives toplevels the whole layout so would every other
// one, whatever size it was given first: it stays unshown, and one shown
// before that was known is made anew, unshown.
bool kept_unshown(WaylandOutput* output) {
    if (output->shows_frame || (surface_on_own_output(output) && !wayland_screen.toplevels_over_layout)) {
        return false;
    }
    if (output->mapped) {
        close_output_surface(output);
        open_output_surface(output);
    }
    return true;
}

}  // namespace

OutputBuffer output_buffer(const WaylandOutput* output) {
    return output_buffer_for(output->surface_width, output->surface_height, output->place,
                             wayland_screen.viewporter != nullptr);
}

BufferArea frame_buffer_area(const WaylandOutput* output, const OutputBuffer& size) {
    return own_output_area(surface_place(output), output->place, size, surface_on_own_output(output));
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
    output->mapped = true;
}

bool present_on_frame_output(const unsigned char* frame, int pitch, int bits_per_pixel) {
    WaylandScreen& screen = wayland_screen;
    WaylandOutput* output = screen.frame_output;
    if (output == nullptr || output->surface == nullptr || !output->configured || screen.lost) {
        return true;
    }
    OutputBuffer size = output_buffer(output);
    BufferArea area = frame_buffer_area(output, size);
    WaylandBuffer* buffer = frame_buffer_for(output, size, area);
    if (buffer == nullptr) {
        return true;
    }
    // The black around the frame's area stays in each buffer once drawn.
    unsigned char* area_pixels = reinterpret_cast<unsigned char*>(buffer->pixels) +
                                 static_cast<std::size_t>(area.top) * static_cast<std::size_t>(buffer->stride) +
                                 static_cast<std::size_t>(area.left) * 4;
    scale_frame(&screen.plan, frame, bits_per_pixel / 8, pitch, area_pixels, buffer->stride, !buffer->bars_drawn);
    const ScalePlan& plan = screen.plan;
    if (buffer->bars_drawn) {
        attach_buffer(output, buffer, size, area.left + plan.left, area.top + plan.top, plan.width, plan.height);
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
    output->framed = true;
    return false;
}

void show_black_outputs() {
    WaylandScreen& screen = wayland_screen;
    if (screen.lost) {
        return;
    }
    for (WaylandOutput& output : screen.outputs) {
        if (!output.in_use || output.surface == nullptr || !output.configured || output.black_shown ||
            (output.shows_frame && output.framed) || kept_unshown(&output)) {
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

namespace {

// Dispatches until should_stop says so, the deadline passes, a message was
// queued, a close was signalled or the connection broke.
template <typename Stop>
void dispatch_until(Stop should_stop, std::int64_t deadline_ms, int slice_ms) {
    WaylandScreen& screen = wayland_screen;
    unsigned long posts_before = message_queue_posts();
    for (std::int64_t now = steady_clock_ms();
         !should_stop() && !screen.lost && message_queue_posts() == posts_before && now < deadline_ms;
         now = steady_clock_ms()) {
        if (close_on_signal()) {
            return;
        }
        int remaining = static_cast<int>(deadline_ms - now);
        dispatch_events(remaining < slice_ms ? remaining : slice_ms);
        surfaces_after_dispatch();
        show_black_outputs();
    }
}

// The period of the frame output's refresh, or 60 Hz.
std::int64_t idle_period_ns() {
    const WaylandOutput* output = wayland_screen.frame_output;
    return refresh_period_ns(output != nullptr ? output->refresh_mhz : 0);
}

}  // namespace

void wait_for_frame_callback() {
    WaylandScreen& screen = wayland_screen;
    if (screen.frame_pending) {
        // A hidden output sends no callback: the wait sleeps until it does, or
        // until input, a signal or the compositor's end gives the loop work.
        // An output the compositor turned off may keep its surface and send no
        // callback at all: after a second the frame goes on, once a second,
        // however many other events came meanwhile.
        dispatch_until([&] { return !screen.frame_pending; }, steady_clock_ms() + FRAME_CALLBACK_PATIENCE_MS, 250);
        return;
    }
    // Nothing committed this pass: the next refresh's tick, events meanwhile.
    RefreshTicks& ticks = screen.idle_ticks;
    std::int64_t now_ns = refresh_clock_now_ns();
    if (ticks.period_ns != idle_period_ns()) {
        refresh_ticks_start(&ticks, idle_period_ns(), now_ns);
    }
    std::int64_t tick_ns = refresh_ticks_next(&ticks, now_ns);
    std::int64_t tick_ms = (tick_ns + 999999) / 1000000;
    dispatch_until([&] { return refresh_clock_now_ns() >= tick_ns; }, tick_ms, 250);
}
