// Where the pointer starts: the saver puts it at the centre of the frame, so
// that a move out of the still zone around the centre ends it. A screen
// drives this state machine with its clock's milliseconds and its pointer
// reports, and does the steps it asks for; the machine itself calls nothing.
//
// Where a warp can move the pointer (X): the warp waits for the saver
// window's focus (a warp right after the window is mapped can land in the
// wrong place), or goes ahead when no focus comes within FOCUS_PATIENCE_MS.
// Reports before the warp has arrived are the pointer's old place, not the
// user, and are dropped. A warp whose report does not come within
// WARP_PATIENCE_MS is looked after: done again a few times while the pointer
// is not at the centre, after which the centre is where the pointer rests.
//
// Where it cannot (Xwayland, where a warp does not move the compositor's
// pointer and one on the root window crashes some servers; Wayland), the
// pointer is left where it is and its reported place stands for the centre:
// every report is moved by the same offset. While the compositor still
// places the saver's window, Xwayland's idea of a resting pointer jumps with
// the window, so each report is taken as the centre again until the window
// has kept its place for PLACEMENT_PATIENCE_MS. Xwayland can also report
// the pointer at the window's old place, or its new one, after that patience
// (the compositor's idea of the window and the X server's catch up with each
// other when the next pointer event comes, however late): a report that
// jumps by exactly a move of the window's since the start stands for the
// centre again. A user's move of just that step is taken for the
// compositor's; any other move is heard.
//
// The Wayland screen, whose surfaces no compositor moves once they are
// placed, gives the machine no clock: it calls centring_start with can_warp
// false at the time 0 as its seat comes, then centring_report for every
// pointer position (an enter's and each motion's, read into frame
// coordinates through wayland/placement.h) at the time PLACEMENT_PATIENCE_MS,
// so that the first report anchors the still zone and every later one is
// heard, and centring_position for a button's. It never ticks and never
// gets a step to do.
#pragma once

#include <cstdint>

#include "platform/input/input_messages.h"

constexpr int WINDOW_PLACES_KEPT = 3;

enum CentringState {
    CENTRING_WAITING_FOR_FOCUS,
    CENTRING_WAITING_FOR_WARP,
    CENTRING_ANCHORING,  // no warps: each report is the centre, for now
    CENTRING_SETTLED
};

// What the screen is to do now.
enum CentringStep {
    CENTRING_NOTHING,
    CENTRING_WARP,            // put the pointer at the centre
    CENTRING_FOCUS_AND_WARP,  // give the saver window the focus, then warp
    CENTRING_LOOK             // see whether the pointer is at the centre: centring_looked
};

struct PointerCentring {
    CentringState state;
    std::uint64_t since_ms;  // when the state began
    int warps_left;
    FramePoint centre;
    FramePoint offset;  // added to every reported position
    bool can_warp;
    bool anchored;  // a report gave the offset
    // The window's latest places (frame coordinates of its origin), the
    // newest first, where the screen knows them.
    FramePoint window_places[WINDOW_PLACES_KEPT];
    int window_places_known;
    FramePoint last_report;  // as reported, before the offset
    bool reported;
};

constexpr std::uint64_t FOCUS_PATIENCE_MS = 300;
constexpr std::uint64_t WARP_PATIENCE_MS = 150;
constexpr int WARPS_AGAIN = 8;
constexpr std::uint64_t PLACEMENT_PATIENCE_MS = 500;

// A new start at the centre given. can_warp: whether a warp moves the
// pointer here; focused: whether the saver window has the focus already.
CentringStep centring_start(PointerCentring* centring, FramePoint centre, bool can_warp, bool focused,
                            std::uint64_t now_ms);

// The saver window got the focus.
CentringStep centring_focus_gained(PointerCentring* centring, std::uint64_t now_ms);

// The saver's window was moved or resized (by the window manager).
void centring_window_moved(PointerCentring* centring, std::uint64_t now_ms);

// The same, where the screen knows the window's new place: the frame
// coordinates of its origin.
void centring_window_placed(PointerCentring* centring, FramePoint place, std::uint64_t now_ms);

// Called now and then (each pump) while not settled: the patience's ends.
CentringStep centring_tick(PointerCentring* centring, std::uint64_t now_ms);

// The answer to CENTRING_LOOK: whether the pointer is at the centre, and
// where it is in frame coordinates.
CentringStep centring_looked(PointerCentring* centring, bool at_centre, FramePoint pointer, std::uint64_t now_ms);

// The frame moved or changed its size under the pointer (its monitor
// changed), and the screen's own change may move the pointer: the centring
// starts again at the same centre. The saver window keeps the focus, so the
// warp waits FOCUS_PATIENCE_MS, time for the window to take its new place;
// where no warp moves the pointer, its reports stand for the centre again
// as at the start.
CentringStep centring_frame_moved(PointerCentring* centring, bool can_warp, std::uint64_t now_ms);

// Whether a heard position keeps the saver running: inside the still zone
// around the centre, 4 x 3 pixels. A screen whose own changes can move the
// pointer looks at those changes before a move outside it is heard.
bool centring_keeps_still(const PointerCentring& centring, FramePoint heard);

// A reported pointer position: false when it is to be dropped; otherwise
// true, with the point moved to where the saver is to hear it.
bool centring_report(PointerCentring* centring, FramePoint* point, std::uint64_t now_ms);

// A position that does not settle anything (a button's), as the saver hears it.
FramePoint centring_position(const PointerCentring& centring, FramePoint point);
