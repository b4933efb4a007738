// The desktop's own lock, over the session bus: GNOME Shell's
// org.gnome.ScreenSaver, else the org.freedesktop.ScreenSaver of the desktop
// (KDE's), when it is not the one this watch serves itself. Its Lock() locks
// the session; GetActive() and ActiveChanged(active) tell whether it is
// locked, whoever locked it.
#include <string>

#include "session_bus.h"

namespace {

struct DesktopLock {
    GDBusConnection* connection;
    std::string name;  // empty: no desktop lock
    std::string path;
    bool active;
    NewsList* news;
};

DesktopLock desktop = {};

void set_active(bool active) {
    if (active != desktop.active) {
        desktop.active = active;
        desktop.news->push_back({active ? NEWS_DESKTOP_LOCKED : NEWS_DESKTOP_UNLOCKED, ""});
    }
}

void active_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                    gpointer) {
    gboolean active = FALSE;
    g_variant_get(parameters, "(b)", &active);
    set_active(active);
}

void active_read(GObject* source, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply != nullptr) {
        gboolean active = FALSE;
        g_variant_get(reply, "(b)", &active);
        g_variant_unref(reply);
        set_active(active);
    }
}

void read_active() {
    g_dbus_connection_call(desktop.connection, desktop.name.c_str(), desktop.path.c_str(), desktop.name.c_str(),
                           "GetActive", nullptr, G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           active_read, nullptr);
}

void lock_answered(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
        desktop.news->push_back({NEWS_DESKTOP_LOCK_FAILED, desktop.name + ".Lock failed: " + error->message});
        g_clear_error(&error);
        return;
    }
    g_variant_unref(reply);
    // Some locks answer before they are up, some after: ActiveChanged tells
    // the former, this read the latter.
    read_active();
}

}  // namespace

std::string watch_desktop_lock(SessionBus* bus, bool inhibitors_served, NewsList* news) {
    desktop.connection = bus_connection(bus);
    desktop.news = news;
    if (bus_name_has_owner(bus, "org.gnome.ScreenSaver")) {
        desktop.name = "org.gnome.ScreenSaver";
        desktop.path = "/org/gnome/ScreenSaver";
    } else if (!inhibitors_served && bus_name_has_owner(bus, "org.freedesktop.ScreenSaver")) {
        desktop.name = "org.freedesktop.ScreenSaver";
        desktop.path = "/org/freedesktop/ScreenSaver";
    } else {
        return "";
    }
    g_dbus_connection_signal_subscribe(desktop.connection, desktop.name.c_str(), desktop.name.c_str(), "ActiveChanged",
                                       desktop.path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, active_changed, nullptr,
                                       nullptr);
    read_active();
    return desktop.name;
}

void lock_desktop(SessionBus*) {
    if (desktop.name.empty()) {
        desktop.news->push_back({NEWS_DESKTOP_LOCK_FAILED, "no lock was found"});
        return;
    }
    g_dbus_connection_call(desktop.connection, desktop.name.c_str(), desktop.path.c_str(), desktop.name.c_str(), "Lock",
                           nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, lock_answered, nullptr);
}
