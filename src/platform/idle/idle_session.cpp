// The session's idle watch: the mechanism chosen at the start, the
// inhibitors served beside it, the desktop's lock, and one wait over all of
// their descriptors.
#include <cerrno>

#include "idle_parts.h"

// The desktop lock and inhibitor parts keep the address of pending, so the session must stay where
// it was allocated until it is closed. wait_idle_session passes over a part whose pointer is null.
struct IdleSession {
    IdleMechanism mechanism;
    WaylandIdle* wayland;
    XIdle* x;
    SessionBus* bus;
    bool serves_inhibitors;
    std::string desktop_lock;
    int gnome_blank;
    bool lost_said;
    NewsList pending;  // what the parts said, until the next wait hands it on
};

namespace {

const char MUTTER_MONITOR[] = "org.gnome.Mutter.IdleMonitor";

// True is failure, as in the parts called here, so a session without a mechanism leaves the switch
// and fails too.
bool start_mechanism(IdleSession* session, int seconds) {
    switch (session->mechanism) {
    case IDLE_EXT_NOTIFIER:
    case IDLE_KDE_IDLE:
        return start_wayland_idle(session->wayland, session->mechanism == IDLE_EXT_NOTIFIER, seconds,
                                  &session->pending);
    case IDLE_MUTTER_MONITOR:
        return start_mutter_idle(session->bus, seconds, &session->pending);
    case IDLE_X_SCREEN_SAVER:
        return start_x_idle(session->x, seconds, &session->pending);
    case IDLE_NO_MECHANISM:
        break;
    }
    return true;
}

}  // namespace

// On failure *opened stays null and the half-built session is already closed, leaving the caller
// only *error. On success the caller owns *opened and ends it with close_idle_session.
bool open_idle_session(int seconds, IdleSession** opened, std::string* error) {
    IdleSession* session = new IdleSession{IDLE_NO_MECHANISM, nullptr, nullptr, nullptr, false, "", 0, false, {}};
    *opened = nullptr;
    IdleOffers offers = {};
    connect_wayland_idle(&session->wayland, &offers);
    offers.session_bus = !connect_session_bus(&session->bus);
    // Mutter is looked for only when the compositor offers neither notifier and there is a bus to
    // ask.
    if (!offers.ext_notifier && !offers.kde_idle && offers.session_bus) {
        offers.mutter_monitor = bus_name_has_owner(session->bus, MUTTER_MONITOR);
    }
    // X is the last resort: its connection is tried only when nothing found so far will do, and
    // the choice is then made again with X's offers filled in.
    if (choose_idle_mechanism(offers) == IDLE_NO_MECHANISM) {
        connect_x_idle(&session->x, &offers);
    }
    session->mechanism = choose_idle_mechanism(offers);
    if (session->mechanism == IDLE_NO_MECHANISM) {
        *error = unwatchable_session_line(offers);
        close_idle_session(session);
        return true;
    }
    // Mutter or X tells the idle time, so the Wayland connection has no further use; the null
    // keeps the wait and the final close off it.
    if (session->mechanism != IDLE_EXT_NOTIFIER && session->mechanism != IDLE_KDE_IDLE) {
        close_wayland_idle(session->wayland);
        session->wayland = nullptr;
    }
    if (start_mechanism(session, seconds)) {
        *error = std::string("cannot watch the idle time through ") + idle_mechanism_name(session->mechanism) +
                 ": the desktop refused the watch";
        close_idle_session(session);
        return true;
    }
    // The inhibitors come before the lock: once this session owns org.freedesktop.ScreenSaver,
    // watch_desktop_lock must be told, or it would take our own service for the desktop's lock.
    if (session->bus != nullptr) {
        // GNOME serves the inhibitors itself (gsd-screensaver-proxy), and
        // mutter's watch honours them.
        if (session->mechanism != IDLE_MUTTER_MONITOR) {
            session->serves_inhibitors = serve_inhibitors(session->bus, &session->pending);
        }
        session->desktop_lock = watch_desktop_lock(session->bus, session->serves_inhibitors, &session->pending);
    }
    if (session->mechanism == IDLE_MUTTER_MONITOR) {
        session->gnome_blank = read_gnome_idle_delay();
    }
    *opened = session;
    return false;
}

IdleMechanism idle_session_mechanism(const IdleSession* session) {
    return session->mechanism;
}

bool idle_session_serves_inhibitors(const IdleSession* session) {
    return session->serves_inhibitors;
}

std::string idle_session_desktop_lock(const IdleSession* session) {
    return session->desktop_lock;
}

void lock_idle_session(IdleSession* session) {
    // The refusal travels as news like any other answer, so the caller learns of it from its next
    // wait_idle_session.
    if (session->bus == nullptr) {
        session->pending.push_back({NEWS_DESKTOP_LOCK_FAILED, "no lock was found"});
        return;
    }
    lock_desktop(session->bus);
}

int idle_session_keyboard_held(IdleSession* session) {
    // x is null whenever a compositor or mutter was chosen, since X is then never connected.
    return session->x != nullptr ? x_keyboard_held(session->x) : -1;
}

int gnome_blank_seconds(const IdleSession* session) {
    return session->gnome_blank;
}

void wait_idle_session(IdleSession* session, int timeout_ms, int wake_fd, std::vector<IdleNews>* news) {
    std::vector<pollfd> fds;
    int wayland_fd = session->wayland != nullptr ? wayland_idle_poll_fd(session->wayland) : -1;
    int x_fd = session->x != nullptr ? x_idle_poll_fd(session->x) : -1;
    // The order is fixed: slot 0 is Wayland, 1 is X, 2 is wake_fd, and the bus's descriptors
    // follow from 3. Absent parts keep their slot as -1, so the indexes below hold.
    for (int fd : {wayland_fd, x_fd, wake_fd}) {
        fds.push_back({fd, POLLIN, 0});  // poll passes over a negative descriptor
    }
    std::size_t bus_first = fds.size();
    // News already waiting must not sit out the timeout: with one item pending, a timeout_ms of
    // 5000 becomes 0 and poll only looks.
    int timeout = session->pending.empty() ? timeout_ms : 0;
    if (session->bus != nullptr) {
        bus_poll_fds(session->bus, &fds, &timeout);
    }
    if (poll(fds.data(), fds.size(), timeout) < 0) {
        for (pollfd& fd : fds) {
            fd.revents = 0;  // a signal came: nothing was read
        }
    }
    if (session->wayland != nullptr) {
        // Also called when the descriptor was -1; poll leaves revents at 0 for it.
        wayland_idle_after_poll(session->wayland, fds[0].revents);
    }
    if (session->x != nullptr && x_fd >= 0) {
        x_idle_after_poll(session->x, fds[1].revents);
    }
    if (session->bus != nullptr) {
        bus_after_poll(session->bus, fds.data() + bus_first, static_cast<int>(fds.size() - bus_first));
        // Losing the bus ends the watch only where mutter tells the idle time. lost_said keeps a
        // closed bus from being reported at every wait.
        if (bus_closed(session->bus) && session->mechanism == IDLE_MUTTER_MONITOR && !session->lost_said) {
            session->lost_said = true;
            session->pending.push_back({NEWS_LOST, "lost the connection to the session bus"});
        }
    }
    // Appends without clearing what the caller already has in news. wake_fd is not read here, so
    // the caller must drain it or the next wait returns at once.
    news->insert(news->end(), session->pending.begin(), session->pending.end());
    session->pending.clear();
}

// Also runs on sessions that failed to open, so the three close functions are handed null for
// parts never connected.
void close_idle_session(IdleSession* session) {
    close_x_idle(session->x);
    close_wayland_idle(session->wayland);
    close_session_bus(session->bus);
    delete session;
}
