// The idle time from the Wayland compositor: ext_idle_notifier_v1 (KWin) or
// org_kde_kwin_idle (KWin, sway), on the first seat, on a connection of the
// watch's own. The compositor counts the time since the seat's last input
// and holds the count while a visible surface inhibits idling. libwayland's
// own lines are kept, and what went wrong said in the watch's one line.
#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle_parts.h"
#include "org-kde-kwin-idle-client-protocol.h"
#include "platform/wayland_socket/library_lines.h"
#include "platform/wayland_socket/socket_path.h"

// Watches a seat's idle state over a Wayland connection of its own. connect_wayland_idle binds the
// globals and fills in the offers, and start_wayland_idle asks one of the two protocols for a
// notification. After that each turn of the caller's loop is wayland_idle_poll_fd, a poll, then
// wayland_idle_after_poll, which dispatches events to the listeners that push news. The reading
// flag ties the two halves of a turn together, and lost stops further use of a broken connection.
struct WaylandIdle {
    wl_display* display;
    wl_registry* registry;
    wl_seat* seat;
    ext_idle_notifier_v1* ext;
    org_kde_kwin_idle* kde;
    ext_idle_notification_v1* ext_notification;
    org_kde_kwin_idle_timeout* kde_timeout;
    NewsList* news;
    bool reading;  // a read prepared before the poll, to be done or cancelled after it
    bool lost;
};

namespace {

// Runs once for each global the compositor announces. The first of each kind is kept, so a second
// seat matches no branch and is ignored. Version 1 is bound whatever the compositor offers.
void add_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    WaylandIdle* idle = static_cast<WaylandIdle*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && idle->seat == nullptr) {
        idle->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 && idle->ext == nullptr) {
        idle->ext =
            static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && idle->kde == nullptr) {
        idle->kde = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
}

// Does nothing, but must be there: libwayland aborts on an event whose listener entry is null.
void remove_global(void*, wl_registry*, uint32_t) {}

const wl_registry_listener REGISTRY_LISTENER = {add_global, remove_global};

// Needs news to be set, which start_wayland_idle does before it adds a listener.
void tell(void* data, IdleNewsKind kind) {
    static_cast<WaylandIdle*>(data)->news->push_back({kind, ""});
}

void ext_idled(void* data, ext_idle_notification_v1*) {
    tell(data, NEWS_IDLE);
}

void ext_resumed(void* data, ext_idle_notification_v1*) {
    tell(data, NEWS_ACTIVE);
}

const ext_idle_notification_v1_listener EXT_LISTENER = {ext_idled, ext_resumed};

void kde_idle(void* data, org_kde_kwin_idle_timeout*) {
    tell(data, NEWS_IDLE);
}

void kde_resumed(void* data, org_kde_kwin_idle_timeout*) {
    tell(data, NEWS_ACTIVE);
}

const org_kde_kwin_idle_timeout_listener KDE_LISTENER = {kde_idle, kde_resumed};

void mark_lost(WaylandIdle* idle) {
    // Several calls can fail over the same loss; just the first one makes news.
    if (!idle->lost) {
        idle->lost = true;
        std::string why = std::strerror(wl_display_get_error(idle->display));
        const char* line = latest_wayland_library_line();
        if (line[0] != '\0') {
            why += std::string(" (") + line + ")";
        }
        idle->news->push_back({NEWS_LOST, "lost the connection to the Wayland compositor: " + why});
    }
}

// What a failed connection leaves the offers to say.
void refused(IdleOffers* offers, const char* why) {
    const char* line = latest_wayland_library_line();
    offers->wayland_refusal = std::string(wayland_display_name()) + ": " + (line[0] != '\0' ? line : why);
}

}  // namespace

// Returns true when there is no connection, with the reason in the offers. False means connected,
// not that a mechanism was found: the caller then has *idle to close even if both offers are
// false.
bool connect_wayland_idle(WaylandIdle** idle, IdleOffers* offers) {
    *idle = nullptr;
    offers->wayland_display = std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!offers->wayland_display) {
        return true;
    }
    // Comes before the connecting, so that what libwayland says about a failure is there for
    // refused to quote.
    keep_wayland_library_lines();
    char refusal[768];
    if (wayland_socket_path_refused(refusal, sizeof refusal)) {
        offers->wayland_refusal = refusal;
        return true;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        refused(offers, std::strerror(errno));
        return true;
    }
    WaylandIdle* made =
        new WaylandIdle{display, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, false};
    made->registry = wl_display_get_registry(display);
    wl_registry_add_listener(made->registry, &REGISTRY_LISTENER, made);
    // The compositor answers the roundtrip after announcing its globals, so add_global has run for
    // them by the time this returns.
    if (wl_display_roundtrip(display) < 0) {
        // The error is read before the close, which frees the display.
        refused(offers, std::strerror(wl_display_get_error(display)));
        close_wayland_idle(made);
        return true;
    }
    offers->wayland_connected = true;
    // Both protocols count idle time per seat, so a notifier without a seat is no offer.
    offers->ext_notifier = made->ext != nullptr && made->seat != nullptr;
    offers->kde_idle = made->kde != nullptr && made->seat != nullptr;
    *idle = made;
    return false;
}

// Returns true on failure. The offer that goes with use_ext must have been true, as the bound
// objects are used without a check.
bool start_wayland_idle(WaylandIdle* idle, bool use_ext, int seconds, NewsList* news) {
    idle->news = news;
    // Milliseconds in 32 bits: 300 seconds give 300000, and up to 4294967 seconds fit.
    uint32_t timeout = static_cast<uint32_t>(seconds) * 1000u;
    if (use_ext) {
        idle->ext_notification = ext_idle_notifier_v1_get_idle_notification(idle->ext, timeout, idle->seat);
        ext_idle_notification_v1_add_listener(idle->ext_notification, &EXT_LISTENER, idle);
    } else {
        // Takes the seat before the timeout, the other way round from the ext request above.
        idle->kde_timeout = org_kde_kwin_idle_get_idle_timeout(idle->kde, idle->seat, timeout);
        org_kde_kwin_idle_timeout_add_listener(idle->kde_timeout, &KDE_LISTENER, idle);
    }
    // Sends the request and waits for the compositor to handle it, so a protocol error shows here
    // and not in the first poll.
    return wl_display_roundtrip(idle->display) < 0;
}

// Returns -1 once the connection is lost, an entry poll skips. Otherwise a read is left prepared,
// which wayland_idle_after_poll must finish.
int wayland_idle_poll_fd(WaylandIdle* idle) {
    if (idle->lost) {
        return -1;
    }
    // Preparing fails while events wait in the queue. They are dispatched first, or the poll could
    // sleep on news already read from the socket.
    while (wl_display_prepare_read(idle->display) != 0) {
        if (wl_display_dispatch_pending(idle->display) < 0) {
            mark_lost(idle);
            return -1;
        }
    }
    // EAGAIN means the socket is full; the rest stays buffered for a later flush.
    if (wl_display_flush(idle->display) < 0 && errno != EAGAIN) {
        // A prepared read must be either done or cancelled, so it is given up before this early
        // return.
        wl_display_cancel_read(idle->display);
        mark_lost(idle);
        return -1;
    }
    idle->reading = true;
    return wl_display_get_fd(idle->display);
}

void wayland_idle_after_poll(WaylandIdle* idle, short revents) {
    if (!idle->reading) {
        return;
    }
    // Cleared before the read, since wl_display_read_events uses up the preparation even when it
    // fails; a cancel at the close would then be one too many.
    idle->reading = false;
    // Errors and hang-ups are read too, so that libwayland records the failure mark_lost reports.
    if ((revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
        if (wl_display_read_events(idle->display) < 0) {
            mark_lost(idle);
            return;
        }
    } else {
        wl_display_cancel_read(idle->display);
    }
    // Reading just queues the events; the listeners run here.
    if (wl_display_dispatch_pending(idle->display) < 0) {
        mark_lost(idle);
    }
}

// Takes null and a half-made watch, as after a failed roundtrip. Objects go before the ones they
// were made from, and the display last.
void close_wayland_idle(WaylandIdle* idle) {
    if (idle == nullptr) {
        return;
    }
    if (idle->reading) {
        wl_display_cancel_read(idle->display);
    }
    if (idle->ext_notification != nullptr) {
        ext_idle_notification_v1_destroy(idle->ext_notification);
    }
    if (idle->kde_timeout != nullptr) {
        org_kde_kwin_idle_timeout_release(idle->kde_timeout);
    }
    if (idle->ext != nullptr) {
        ext_idle_notifier_v1_destroy(idle->ext);
    }
    if (idle->kde != nullptr) {
        org_kde_kwin_idle_destroy(idle->kde);
    }
    if (idle->seat != nullptr) {
        wl_seat_destroy(idle->seat);
    }
    if (idle->registry != nullptr) {
        wl_registry_destroy(idle->registry);
    }
    // The destroy requests above are just buffered; this sends them while there is still a
    // connection.
    if (!idle->lost) {
        wl_display_flush(idle->display);
    }
    wl_display_disconnect(idle->display);
    delete idle;
}
