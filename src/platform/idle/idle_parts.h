// How the room's files meet; for this room alone. Each part keeps its own
// record behind a pointer and appends what it learns to the session's list
// of news, which wait_idle_session hands on.
#pragma once

#include <poll.h>

#include <string>
#include <vector>

#include "idle_session.h"

typedef std::vector<IdleNews> NewsList;

// The Wayland compositor's idle notifier (wayland_idle.cpp). connect fills
// the offers' Wayland fields and is true when no compositor answered.
struct WaylandIdle;
bool connect_wayland_idle(WaylandIdle** idle, IdleOffers* offers);
// Asks for idle news after seconds, through ext_idle_notifier_v1 when
// use_ext, else org_kde_kwin_idle. True on failure.
bool start_wayland_idle(WaylandIdle* idle, bool use_ext, int seconds, NewsList* news);
// The connection's descriptor, made ready to poll (events read so far are
// dispatched, requests flushed); -1 when the connection is lost.
int wayland_idle_poll_fd(WaylandIdle* idle);
void wayland_idle_after_poll(WaylandIdle* idle, short revents);
void close_wayland_idle(WaylandIdle* idle);

// The X server's MIT-SCREEN-SAVER extension and timer (x_idle.cpp).
struct XIdle;
bool connect_x_idle(XIdle** idle, IdleOffers* offers);
// Sets the server's timer to seconds and asks for its notices. True on
// failure.
bool start_x_idle(XIdle* idle, int seconds, NewsList* news);
int x_idle_poll_fd(XIdle* idle);
void x_idle_after_poll(XIdle* idle, short revents);
// Puts the user's own timer back and closes the connection.
void close_x_idle(XIdle* idle);
// 1 when another client holds the keyboard, 0 when nobody does (found by
// taking it and giving it back at once), -1 when it cannot be told.
int x_keyboard_held(XIdle* idle);

// The session bus (session_bus.cpp): its connection and the main context
// its answers and signals are dispatched in.
struct SessionBus;
bool connect_session_bus(SessionBus** bus);
bool bus_name_has_owner(SessionBus* bus, const char* name);
// True once the bus has closed the connection.
bool bus_closed(const SessionBus* bus);
// Appends the descriptors the bus needs polled; lowers *timeout_ms to when
// it next needs to run (-1: no limit).
void bus_poll_fds(SessionBus* bus, std::vector<pollfd>* fds, int* timeout_ms);
// Dispatches what the poll found in the count descriptors bus_poll_fds gave.
void bus_after_poll(SessionBus* bus, const pollfd* fds, int count);
void close_session_bus(SessionBus* bus);

// Mutter's idle monitor (mutter_idle.cpp). True on failure.
bool start_mutter_idle(SessionBus* bus, int seconds, NewsList* news);

// The org.freedesktop.ScreenSaver inhibitors served (inhibitor_service.cpp).
// True when the name is served; false where someone else owns it or it
// cannot be had.
bool serve_inhibitors(SessionBus* bus, NewsList* news);

// The desktop's own lock (desktop_lock.cpp): the name of the service found
// and watched, or empty. lock_desktop asks it to lock.
std::string watch_desktop_lock(SessionBus* bus, bool inhibitors_served, NewsList* news);
void lock_desktop(SessionBus* bus);

// org.gnome.desktop.session idle-delay (gnome_blank.cpp), 0 where unread.
int read_gnome_idle_delay();
