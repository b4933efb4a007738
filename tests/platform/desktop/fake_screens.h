// Two desktop screens that only count what the shared room asks of them,
// standing for the X and the Wayland screen in the desktop room's tests
// (defined in direct_draw_test.cpp).
#pragma once

#include <vector>

#include "platform/desktop/desktop_screen.h"

struct FakeScreen {
    // What the test makes it do.
    bool connect_fails;
    bool open_fails;
    int depth_refused;      // set_depth fails for this depth
    bool presents_nothing;  // present says nothing was shown
    int post_at_pump;       // the pump posts a key message at its call of this number (from 1)
    int signal_at_connect;  // connect raises this signal (0: none), then connects
    int signal_at_open;     // open raises this signal, then opens as a cut-short open does
    // What it was asked.
    int connects;
    int opens;
    std::vector<int> depths;
    std::vector<int> presented_depths;
    std::vector<unsigned char> last_frame_start;  // the first bytes of the last frame presented
    const unsigned char* last_frame_at;           // where it was shown from
    int waits;
    int pumps;
    int waiting_pumps;
    std::vector<int> cursor_counts;
    int windows_destroyed;
    int disconnects;
};

extern FakeScreen fake_x11;
extern FakeScreen fake_wayland;
// Whether wayland_screen_refusal gives null; where not, it says the
// compositor offers no wl_shm.
extern bool fake_wayland_offered;
// A signal wayland_screen_refusal raises (0: none), as one that comes while
// it waits for the compositor; it then says the compositor does not answer.
extern int fake_wayland_signal;

// Both fakes as new, the Wayland one offered, and no setting of the
// desktop screens in the environment but DISPLAY.
void reset_fake_screens();
