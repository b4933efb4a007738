// The monitors as the X server lays them out at this moment: RandR's
// monitors, which are what xrandr --listmonitors shows, asked of the server
// each time. SDL 2 reads its displays once at its start and misses a monitor
// switched on, grown, moved or switched off later (and the RandR events
// selected on its connection do not all reach us through it). Where the
// server offers no RandR monitors, SDL's displays stand in.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11/x11_screen.h"
#include "platform/x11/x_window.h"

namespace {

Display* x_display() {
    if (x11_screen.native == nullptr) {
        return nullptr;
    }
    XWindowOf x;
    if (!x_window_of(x11_screen.native, &x)) {
        return nullptr;
    }
    return x.display;
}

bool randr_offers_monitors(Display* display) {
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base) || !XRRQueryVersion(display, &major, &minor)) {
        return false;
    }
    return major > 1 || (major == 1 && minor >= 5);
}

void read_randr_monitors(Display* display, MonitorLayout* layout) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; i < count; ++i) {
        if (monitors[i].width > 0 && monitors[i].height > 0) {
            layout->monitors.push_back(
                {SDL_Rect{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height}, monitors[i].name});
        }
    }
    if (monitors != nullptr) {
        XRRFreeMonitors(monitors);
    }
}

}  // namespace

void read_sdl_monitor_layout(MonitorLayout* layout) {
    layout->monitors.clear();
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            layout->monitors.push_back({bounds, static_cast<unsigned long>(display) + 1});
        }
    }
}

// Before the saver's window exists (choosing its monitor) SDL's displays
// stand in: the saver starts as SDL sees the monitors, and the first look
// after its window is up brings it to the server's layout.
void read_monitor_layout(MonitorLayout* layout) {
    Display* display = x_display();
    layout->monitors.clear();
    if (display != nullptr && randr_offers_monitors(display)) {
        read_randr_monitors(display, layout);
    }
    if (layout->monitors.empty()) {
        read_sdl_monitor_layout(layout);
    }
}

int monitor_count(const MonitorLayout& layout) {
    return static_cast<int>(layout.monitors.size());
}

int monitor_at(const MonitorLayout& layout, SDL_Point point) {
    for (int i = 0; i < monitor_count(layout); ++i) {
        if (SDL_PointInRect(&point, &layout.monitors[i].bounds)) {
            return i;
        }
    }
    return layout.monitors.empty() ? -1 : 0;
}

int monitor_named(const MonitorLayout& layout, unsigned long name) {
    for (int i = 0; i < monitor_count(layout); ++i) {
        if (layout.monitors[i].name == name) {
            return i;
        }
    }
    return -1;
}

bool same_monitor_layout(const MonitorLayout& a, const MonitorLayout& b) {
    if (a.monitors.size() != b.monitors.size()) {
        return false;
    }
    for (int i = 0; i < monitor_count(a); ++i) {
        if (a.monitors[i].name != b.monitors[i].name || !SDL_RectEquals(&a.monitors[i].bounds, &b.monitors[i].bounds)) {
            return false;
        }
    }
    return true;
}
