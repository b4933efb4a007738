// The idle time from mutter (GNOME), over the session bus: an idle watch
// that fires after every stretch of the given length without input, and,
// after each, a one-shot watch for the next input. gnome-session's idle
// inhibitors hold the idle watch back.
#include <cstdint>

#include "session_bus.h"

namespace {

// Turns mutter's WatchFired signals into idle and active news. start_mutter_idle subscribes and
// asks for the idle watch; from then on watch_fired tells the two watches apart by their ids, and
// asks for an active watch after an idle firing. The callbacks share the one static record below,
// so there is one watch per process, and they run when the session bus's main context is
// dispatched.
const char MONITOR_NAME[] = "org.gnome.Mutter.IdleMonitor";
const char MONITOR_PATH[] = "/org/gnome/Mutter/IdleMonitor/Core";

struct MutterIdle {
    GDBusConnection* connection;
    NewsList* news;
    // The id AddIdleWatch returned; it stays the same through every idle stretch.
    std::uint32_t idle_watch;
    std::uint32_t active_watch;  // 0: none asked for
};

MutterIdle mutter = {};

void active_watch_added(GObject* source, GAsyncResult* result, gpointer) {
    // A failed call leaves active_watch at 0, so the next idle firing asks again.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply != nullptr) {
        g_variant_get(reply, "(u)", &mutter.active_watch);
        g_variant_unref(reply);
    }
}

void watch_fired(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer) {
    std::uint32_t id = 0;
    g_variant_get(parameters, "(u)", &id);
    if (id == mutter.idle_watch) {
        mutter.news->push_back({NEWS_IDLE, ""});
        // An active watch that has not fired yet still serves, so a second one is not added. The
        // call is asynchronous because this runs inside the dispatch, which a wait would hold up.
        if (mutter.active_watch == 0) {
            g_dbus_connection_call(mutter.connection, MONITOR_NAME, MONITOR_PATH, MONITOR_NAME, "AddUserActiveWatch",
                                   nullptr, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                   active_watch_added, nullptr);
        }
    } else if (id != 0 && id == mutter.active_watch) {
        // The firing used the watch up; 0 makes the next idle firing ask for a new one.
        mutter.active_watch = 0;
        mutter.news->push_back({NEWS_ACTIVE, ""});
    }
}

void monitor_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer) {
    const gchar* name = nullptr;
    const gchar* old_owner = nullptr;
    const gchar* new_owner = nullptr;
    // The & in the format borrows the strings from parameters: they are not freed here and must
    // not be kept after the return.
    g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    // An empty new owner means the name was given up; a change to another owner gives no news.
    if (*new_owner == '\0') {
        mutter.news->push_back({NEWS_LOST, "mutter's idle monitor left the session bus"});
    }
}

}  // namespace

// Returns true on failure, false once the watch stands. The news list is kept by pointer, so it
// must outlive the dispatching.
bool start_mutter_idle(SessionBus* bus, int seconds, NewsList* news) {
    mutter.connection = bus_connection(bus);
    mutter.news = news;
    // Subscribed before the watch is added, so no firing is missed.
    g_dbus_connection_signal_subscribe(mutter.connection, MONITOR_NAME, MONITOR_NAME, "WatchFired", MONITOR_PATH,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, watch_fired, nullptr, nullptr);
    g_dbus_connection_signal_subscribe(mutter.connection, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                       "NameOwnerChanged", "/org/freedesktop/DBus", MONITOR_NAME,
                                       G_DBUS_SIGNAL_FLAGS_NONE, monitor_owner_changed, nullptr, nullptr);
    GError* error = nullptr;
    // Mutter takes milliseconds as a 64-bit value: 300 seconds become 300000. The cast comes
    // before the product, so it cannot overflow an int, and gives the variadic call the width
    // "(t)" reads. The blocking call does not dispatch the default context, so a firing that comes
    // meanwhile is handled after idle_watch is set.
    GVariant* reply =
        g_dbus_connection_call_sync(mutter.connection, MONITOR_NAME, MONITOR_PATH, MONITOR_NAME, "AddIdleWatch",
                                    g_variant_new("(t)", static_cast<guint64>(seconds) * 1000u), G_VARIANT_TYPE("(u)"),
                                    G_DBUS_CALL_FLAGS_NONE, BUS_CALL_MS, nullptr, &error);
    if (reply == nullptr) {
        g_clear_error(&error);
        return true;
    }
    g_variant_get(reply, "(u)", &mutter.idle_watch);
    g_variant_unref(reply);
    return false;
}
