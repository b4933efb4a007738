// How a desktop screen (x11/, wayland/) meets the room both share. The
// shared room holds the one DirectDraw object and its primary surface over
// the frame memory (direct_draw.cpp), the pump's loop and the close requests
// (pump.cpp), the choice between the screens (screen_choice.cpp), their
// settings and timing figures; a screen fills one table with what only it
// can do: connect to its window system, show the frame, wait for the
// refresh, read its events, take its windows down.
//
// The order of the calls: connect at DirectDrawCreate; open at the first mode
// set on the saver window, then set_depth at that and every later mode set;
// present, wait_for_refresh and pump while the saver runs; window_destroyed
// when the saver window goes; disconnect at the DirectDraw object's release,
// after which connect may come again. Before connect and after disconnect
// nothing of the screen is called.
#pragma once

#include "platform/input/input_messages.h"
#include "platform/win32.h"
#include "platform/win32/frame_memory.h"

struct DesktopScreen {
    // Connects to the window system; true, after one line on stderr, when
    // there is none to show on.
    bool (*connect)();
    // The saver's windows or surfaces made and shown black; true, after one
    // line on stderr, when they cannot be. Asked once a run: a failure
    // stands for every later mode set.
    bool (*open)();
    // The mode's depth, 32 or 24 bits per pixel: true, after one line on
    // stderr, when frames of that depth cannot be shown.
    bool (*set_depth)(int bits_per_pixel);
    // Shows the frame of an unlock, at the depth of the mode set; true when
    // nothing was shown (no window to show in), so that it counts for no
    // timing figure.
    bool (*present)(const FrameMemory& frame);
    // What drew the frames, for the timing figures.
    const char* (*renderer_name)();
    // Returns at the next refresh, or sooner when input, a close request or
    // the window system's end gives the saver something to do.
    void (*wait_for_refresh)();
    // One look at the window system's events, posting what becomes a window
    // message (post_saver_input) or a close (request_close). With wait it may
    // wait a short while for events first; the loop around it is the shared
    // room's.
    void (*pump)(bool wait);
    // ShowCursor's display count changed (and once after connect): the
    // cursor is shown over the saver's windows while it is 0 or more.
    void (*cursor_changed)(int display_count);
    // The saver window is being destroyed: the windows go at once.
    void (*window_destroyed)();
    // Everything of the screen goes, its connection included.
    void (*disconnect)();
};

extern const DesktopScreen X11_SCREEN;  // x11/
// wayland/: usable when wayland_screen_refusal, which connects to
// WAYLAND_DISPLAY and keeps the connection for connect, gives null; else it
// says why not, in words that follow "cannot open the display: ".
extern const DesktopScreen WAYLAND_SCREEN;
const char* wayland_screen_refusal();

// --- What the shared room offers the screens ----------------------------

// The window given to SetCooperativeLevel, or null.
HWND desktop_saver_window();

// One line on stderr for a display start-up step that failed:
// "ashfly: cannot start the display: WHAT: REASON".
void report_display_failure(const char* what, const char* reason);

// Posts an input message (message 0 is none) for the saver window.
void post_saver_input(const InputMessage& message);

// A close request from outside (the window manager, the compositor, a
// signal, a host's window gone) closes the saver window as Alt+F4 does. It
// runs inside the poll, so the destruction's quit message is taken by that
// same poll.
void request_close();

// SIGTERM, SIGINT or SIGHUP since the last look closes the saver window now
// (request_close); true when one did. The pump looks each time, and so does
// a screen's wait that may last.
bool close_on_signal();
