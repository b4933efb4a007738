// The idle time from the X server: its own screen-saver timer, set to the
// watch's seconds, and the MIT-SCREEN-SAVER extension's notices when it goes
// on (no input for that long) and off (input again). The timer honours what
// players do to hold a saver off on X: XScreenSaverSuspend, XResetScreenSaver
// and `xset s off`. The user's own timer is put back at the end.
//
// The server's own blanking is kept away by registering a saver window with
// the extension: the server then maps that window instead of blanking, and
// the window is a 1 x 1 input-only one, which shows nothing.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>

#include "idle_parts.h"

struct XIdle {
    Display* display;
    int event_base;
    // The user's timer as it was: xset s's timeout and cycle, blanking and
    // exposures.
    int timeout, interval, prefer_blanking, allow_exposures;
    bool timer_set;
    bool saver_window_set;
    NewsList* news;
    bool lost;
};

namespace {

bool attributes_refused = false;

int note_refusal(Display*, XErrorEvent*) {
    attributes_refused = true;
    return 0;
}

void mark_lost(XIdle* idle) {
    if (!idle->lost) {
        idle->lost = true;
        if (idle->news != nullptr) {
            idle->news->push_back({NEWS_LOST, "lost the connection to the X server"});
        }
    }
}

// Xlib ends the process when the connection breaks unless this handler
// takes the end; the watch then ends its saver on its own way out.
void connection_broke(Display*, void* data) {
    mark_lost(static_cast<XIdle*>(data));
}

void take_events(XIdle* idle) {
    while (!idle->lost && XPending(idle->display) > 0 && !idle->lost) {
        XEvent event;
        XNextEvent(idle->display, &event);
        if (event.type == idle->event_base + ScreenSaverNotify) {
            const XScreenSaverNotifyEvent& notice = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
            if (notice.state == ScreenSaverOn) {
                idle->news->push_back({NEWS_IDLE, ""});
            } else if (notice.state == ScreenSaverOff) {
                idle->news->push_back({NEWS_ACTIVE, ""});
            }
        }
    }
}

}  // namespace

bool connect_x_idle(XIdle** idle, IdleOffers* offers) {
    *idle = nullptr;
    const char* name = std::getenv("DISPLAY");
    offers->x_display = name != nullptr && *name != '\0';
    if (!offers->x_display) {
        return true;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return true;
    }
    offers->x_connected = true;
    int event_base = 0;
    int error_base = 0;
    offers->x_screen_saver = XScreenSaverQueryExtension(display, &event_base, &error_base);
    if (!offers->x_screen_saver) {
        XCloseDisplay(display);
        return true;
    }
    *idle = new XIdle{display, event_base, 0, 0, 0, 0, false, false, nullptr, false};
    XSetIOErrorExitHandler(display, connection_broke, *idle);
    return false;
}

bool start_x_idle(XIdle* idle, int seconds, NewsList* news) {
    idle->news = news;
    Display* display = idle->display;
    Window root = DefaultRootWindow(display);
    XGetScreenSaver(display, &idle->timeout, &idle->interval, &idle->prefer_blanking, &idle->allow_exposures);
    // One client at a time may register the saver window; where another has,
    // the server's own blank stays as the user set it up.
    attributes_refused = false;
    XErrorHandler previous = XSetErrorHandler(note_refusal);
    XSetWindowAttributes attributes = {};
    XScreenSaverSetAttributes(display, root, 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    XSync(display, False);
    idle->saver_window_set = !attributes_refused;
    XSetErrorHandler(previous);
    XSetScreenSaver(display, seconds, 0, idle->prefer_blanking, idle->allow_exposures);
    idle->timer_set = true;
    XScreenSaverSelectInput(display, root, ScreenSaverNotifyMask);
    XSync(display, False);
    return false;
}

int x_idle_poll_fd(XIdle* idle) {
    take_events(idle);
    if (idle->lost) {
        return -1;
    }
    XFlush(idle->display);
    return ConnectionNumber(idle->display);
}

void x_idle_after_poll(XIdle* idle, short revents) {
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        mark_lost(idle);
        return;
    }
    take_events(idle);
}

void close_x_idle(XIdle* idle) {
    if (idle == nullptr) {
        return;
    }
    if (!idle->lost) {
        Window root = DefaultRootWindow(idle->display);
        XScreenSaverSelectInput(idle->display, root, 0);
        if (idle->saver_window_set) {
            XScreenSaverUnsetAttributes(idle->display, root);
        }
        if (idle->timer_set) {
            XSetScreenSaver(idle->display, idle->timeout, idle->interval, idle->prefer_blanking, idle->allow_exposures);
        }
        XSync(idle->display, False);
        XCloseDisplay(idle->display);
    }
    delete idle;
}

int x_keyboard_held(XIdle* idle) {
    if (idle->lost) {
        return -1;
    }
    Window root = DefaultRootWindow(idle->display);
    int result = XGrabKeyboard(idle->display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabKeyboard(idle->display, CurrentTime);
        XFlush(idle->display);
        return 0;
    }
    return result == AlreadyGrabbed || result == GrabFrozen ? 1 : -1;
}
