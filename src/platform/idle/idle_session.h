// The session as ashfly-idle watches it: when it becomes idle and active
// again, the inhibitors that hold the saver off, and the desktop's own lock.
// No library's types: the room's files talk to the compositor, the X server
// and the session bus behind this header.
//
// One mechanism tells the idle time, chosen at the start in this order:
//   a Wayland compositor's ext_idle_notifier_v1, else its org_kde_kwin_idle
//     (KWin, sway), which also honour Wayland idle inhibitors themselves;
//   else mutter's org.gnome.Mutter.IdleMonitor on the session bus (GNOME),
//     which honours gnome-session's inhibitors;
//   else the X server's MIT-SCREEN-SAVER extension and its timer, which
//     honours XScreenSaverSuspend, XResetScreenSaver and `xset s off`.
// Where the idle time comes from a compositor or the X server and nobody
// owns org.freedesktop.ScreenSaver on the session bus (sway, a plain X
// session), the session serves that name's inhibitors itself: what browsers
// and video players call to keep a saver away.
#pragma once

#include <string>
#include <vector>

#include "inhibitor_book.h"

enum IdleMechanism {
    IDLE_EXT_NOTIFIER,    // ext_idle_notifier_v1
    IDLE_KDE_IDLE,        // org_kde_kwin_idle
    IDLE_MUTTER_MONITOR,  // org.gnome.Mutter.IdleMonitor
    IDLE_X_SCREEN_SAVER,  // MIT-SCREEN-SAVER
    IDLE_NO_MECHANISM
};

// What was looked for at the start and what was found.
struct IdleOffers {
    bool wayland_display;  // WAYLAND_DISPLAY is set
    bool wayland_connected;
    bool ext_notifier;
    bool kde_idle;
    bool session_bus;  // a session bus answered
    bool mutter_monitor;
    bool x_display;  // DISPLAY is set
    bool x_connected;
    bool x_screen_saver;
    // Why no compositor answered at WAYLAND_DISPLAY, where that is known.
    std::string wayland_refusal;
};

// The first mechanism of the order above that is offered.
IdleMechanism choose_idle_mechanism(const IdleOffers& offers);

// The mechanism's name as the protocol or service calls it.
const char* idle_mechanism_name(IdleMechanism mechanism);

// One line naming what was looked for and not found, for a session none of
// the mechanisms can watch.
std::string unwatchable_session_line(const IdleOffers& offers);

// What happened in the session, in the order it happened.
enum IdleNewsKind {
    NEWS_IDLE,                 // idle for the given seconds
    NEWS_ACTIVE,               // input again after NEWS_IDLE
    NEWS_INHIBITED,            // the first inhibitor served was taken
    NEWS_UNINHIBITED,          // the last one was lifted (or its caller left)
    NEWS_DESKTOP_LOCKED,       // the desktop's own lock came up
    NEWS_DESKTOP_UNLOCKED,     // and went away
    NEWS_DESKTOP_LOCK_FAILED,  // a lock asked for was refused; text says why
    NEWS_SERVICE_TAKEN,        // the desktop took org.freedesktop.ScreenSaver over; text says so
    NEWS_LOST                  // the compositor, X server or bus went away; text says which
};

struct IdleNews {
    IdleNewsKind kind;
    std::string text;
};

struct IdleSession;

// Opens the session's idle watch for the given seconds of idle time. True on
// failure, with *error the one line to say (what was looked for).
bool open_idle_session(int seconds, IdleSession** session, std::string* error);

IdleMechanism idle_session_mechanism(const IdleSession* session);

// True when the session serves org.freedesktop.ScreenSaver's inhibitors.
bool idle_session_serves_inhibitors(const IdleSession* session);

// Which desktop lock the session has, for the start's line: the name of the
// service ("org.gnome.ScreenSaver", "org.freedesktop.ScreenSaver"), or
// empty when it has none.
std::string idle_session_desktop_lock(const IdleSession* session);

// Asks the desktop's own lock to lock the session. The answer comes as
// NEWS_DESKTOP_LOCKED, or NEWS_DESKTOP_LOCK_FAILED.
void lock_idle_session(IdleSession* session);

// Whether another program holds the keyboard, as a locker does once it is
// up: 1 it does, 0 nobody does, -1 this session cannot tell (only X can).
int idle_session_keyboard_held(IdleSession* session);

// GNOME's own blank, org.gnome.desktop.session idle-delay, in seconds, where
// the session is GNOME's (mutter's idle monitor) and the setting can be read;
// 0 when it never blanks or is not GNOME.
int gnome_blank_seconds(const IdleSession* session);

// Waits up to timeout_ms (-1: no limit) for anything from the session or
// for wake_fd (-1: none) to be readable, and appends what happened to news.
void wait_idle_session(IdleSession* session, int timeout_ms, int wake_fd, std::vector<IdleNews>* news);

// Ends the watch and gives back what it changed (the X server's own timer
// is put back as the user had it).
void close_idle_session(IdleSession* session);
