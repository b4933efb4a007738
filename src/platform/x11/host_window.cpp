// The screen as a screen-saver host gives it: XScreenSaver, its settings
// program's preview and xsecurelock's saver_multiplex start the saver with
// XSCREENSAVER_WINDOW naming an X window of theirs (hex "0x..." or decimal),
// and the frame is shown in that window instead of taking a monitor.
//
// The window stays the host's. SDL selects no events on a window it did not
// make, and that is kept: the host owns the input (X lets only one client
// select button presses on a window) and decides when the saver ends, with
// a signal. This path selects only the structure and exposure events on it,
// so that SDL follows a resize (the settings preview is resized with its
// dialog) and the end of the window is seen. It never maps, unmaps, raises,
// focuses, grabs or warps, and sets no cursor or property.
//
// A host that destroys its window ends the saver quietly: Xlib's default
// answer to an error about a window that is gone is to print and exit 1, so
// errors about the host's window are taken here, and the window's end
// becomes a close request, as a signal does.
#include <X11/Xlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <SDL_syswm.h>

#include "platform/x11/x11_screen.h"
#include "platform/x11/x_window.h"

namespace {

Window host_window = 0;
bool host_window_lost = false;
bool handler_installed = false;
XErrorHandler previous_error_handler = nullptr;
Display* sdl_display = nullptr;

// Errors about the host's window mean it is gone (or going); every other
// error goes where it went before.
int on_x_error(Display* display, XErrorEvent* error) {
    if (host_window != 0 && error->resourceid == host_window) {
        host_window_lost = true;
        return 0;
    }
    return previous_error_handler != nullptr ? previous_error_handler(display, error) : 0;
}

// The id in hex with "0x" or in decimal, nothing else around it; 0 for no
// window. X ids fit in 29 bits.
Window parse_window_id(const char* text) {
    int base = 10;
    const char* digits = text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits = text + 2;
    }
    if (*digits == '\0') {
        return 0;
    }
    unsigned long long value = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        int digit = std::isdigit(c) ? c - '0' : (base == 16 && std::isxdigit(c)) ? std::tolower(c) - 'a' + 10 : -1;
        if (digit < 0) {
            return 0;
        }
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > 0x1fffffffu) {
            return 0;
        }
    }
    return static_cast<Window>(value);
}

enum HostWindowKind { HOST_WINDOW_MISSING, HOST_WINDOW_INPUT_ONLY, HOST_WINDOW_DRAWABLE };

// Asked on a connection of its own, before SDL is handed the id: SDL would
// meet a missing window with an X error that ends the process, and an
// input-only one, which takes no drawing, with an X error about the graphics
// context it cannot make for it.
HostWindowKind host_window_kind(Window window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return HOST_WINDOW_MISSING;
    }
    XWindowAttributes attributes;
    HostWindowKind kind = HOST_WINDOW_MISSING;
    if (XGetWindowAttributes(display, window, &attributes) != 0 && !host_window_lost) {
        kind = attributes.c_class == InputOnly ? HOST_WINDOW_INPUT_ONLY : HOST_WINDOW_DRAWABLE;
    }
    XCloseDisplay(display);
    return kind;
}

void report_named_no_window(const char* value, HostWindowKind kind = HOST_WINDOW_MISSING) {
    std::fprintf(stderr, "ashfly: cannot start the display: XSCREENSAVER_WINDOW=%s names no window%s\n", value,
                 kind == HOST_WINDOW_INPUT_ONLY ? " to draw in (an input-only window)" : "");
}

}  // namespace

bool host_window_requested() {
    return std::getenv("XSCREENSAVER_WINDOW") != nullptr;
}

SDL_Window* open_host_window() {
    const char* value = std::getenv("XSCREENSAVER_WINDOW");
    host_window = parse_window_id(value != nullptr ? value : "");
    host_window_lost = false;
    if (host_window == 0) {
        report_named_no_window(value != nullptr ? value : "");
        return nullptr;
    }
    previous_error_handler = XSetErrorHandler(on_x_error);
    handler_installed = true;
    HostWindowKind kind = host_window_kind(host_window);
    if (kind != HOST_WINDOW_DRAWABLE) {
        report_named_no_window(value, kind);
        close_host_window();
        return nullptr;
    }
    // With drops enabled SDL marks every window of its own as a drop target
    // (XdndAware); the host's window is not ours to mark.
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    SDL_Window* native = SDL_CreateWindowFrom(reinterpret_cast<const void*>(host_window));
    if (native == nullptr) {
        report_display_failure("the host's window", SDL_GetError());
        close_host_window();
        return nullptr;
    }
    XWindowOf x;
    if (x_window_of(native, &x)) {
        sdl_display = x.display;
        // Not input: the window's size, exposure and end.
        XSelectInput(sdl_display, host_window, StructureNotifyMask | ExposureMask);
        XSync(sdl_display, False);
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (host_window_lost) {
        report_named_no_window(value);
        SDL_DestroyWindow(native);
        close_host_window();
        return nullptr;
    }
    return native;
}

bool host_window_gone(const SDL_Event* event) {
    if (event != nullptr && event->type == SDL_SYSWMEVENT && event->syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x_event = event->syswm.msg->msg.x11.event;
        if (x_event.type == DestroyNotify && x_event.xdestroywindow.window == host_window) {
            host_window_lost = true;
        }
    }
    return host_window_lost;
}

// Errors still on their way about the window are taken before the handler
// goes back; SDL's native window over it must be gone already.
void close_host_window() {
    if (sdl_display != nullptr) {
        XSync(sdl_display, False);
    }
    if (handler_installed) {
        XSetErrorHandler(previous_error_handler);
        handler_installed = false;
    }
    previous_error_handler = nullptr;
    sdl_display = nullptr;
    host_window = 0;
}
