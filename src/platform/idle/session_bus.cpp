// The session bus: connected at the start, its messages dispatched in the
// default main context, which wait_idle_session runs one step at a time
// beside the compositor's or X server's descriptor.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "session_bus.h"

// Holds the session bus connection and lets an outside poll loop drive GLib's default main
// context. In each turn bus_poll_fds adds GLib's descriptors and timeout to the caller's, the
// caller polls, and bus_after_poll hands the results back and runs the callbacks that are due. The
// two must be called in that order, since glib_fds and max_priority carry the state from one to
// the other.
struct SessionBus {
    GDBusConnection* connection;
    GMainContext* context;
    // The descriptors of the latest query, in the order they were appended to the caller's list.
    std::vector<GPollFD> glib_fds;
    int max_priority;
    bool closed;
};

namespace {

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user bus
// systemd keeps in the runtime directory. Never an X11 autolaunch, which
// would start a bus of our own that nobody else talks to.
std::string session_bus_address() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A variable set to nothing counts as unset.
    if (address != nullptr && *address != '\0') {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status;
    if (runtime != nullptr && *runtime == '/') {
        std::string socket = std::string(runtime) + "/bus";
        // The socket must exist already: with the runtime directory /run/user/1000 the address is
        // unix:path=/run/user/1000/bus.
        if (stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
            return "unix:path=" + socket;
        }
    }
    return "";
}

void connection_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    static_cast<SessionBus*>(data)->closed = true;
}

}  // namespace

// Returns true on failure, with *bus left null; on success the caller owns *bus and ends it with
// close_session_bus.
bool connect_session_bus(SessionBus** bus) {
    *bus = nullptr;
    std::string address = session_bus_address();
    if (address.empty()) {
        return true;
    }
    GError* error = nullptr;
    // The message-bus flag makes GLib greet the bus and get a unique name, without which the bus
    // would not route calls.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection == nullptr) {
        g_clear_error(&error);
        return true;
    }
    // The bus going away is news for the watch, not a reason to exit.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    *bus = new SessionBus{connection, g_main_context_default(), {}, 0, false};
    g_signal_connect(connection, "closed", G_CALLBACK(connection_closed), *bus);
    // GLib wants the thread that prepares, queries and checks a context to own it;
    // close_session_bus releases it.
    g_main_context_acquire((*bus)->context);
    return false;
}

bool bus_closed(const SessionBus* bus) {
    return bus->closed;
}

GDBusConnection* bus_connection(SessionBus* bus) {
    return bus->connection;
}

// False also stands for a call that failed or took longer than BUS_CALL_MS.
bool bus_name_has_owner(SessionBus* bus, const char* name) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, BUS_CALL_MS, nullptr, &error);
    if (reply == nullptr) {
        g_clear_error(&error);
        return false;
    }
    // Must be a gboolean, which is as wide as an int: g_variant_get would write past a C++ bool.
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

void bus_poll_fds(SessionBus* bus, std::vector<pollfd>* fds, int* timeout_ms) {
    g_main_context_prepare(bus->context, &bus->max_priority);
    int glib_timeout = -1;
    if (bus->glib_fds.size() < 8) {
        bus->glib_fds.resize(8);
    }
    // Returns how many descriptors there are, even when the array is too short. With 8 slots and
    // 11 descriptors, count is 11, and the second query fills an array grown to 11.
    gint count = g_main_context_query(bus->context, bus->max_priority, &glib_timeout, bus->glib_fds.data(),
                                      static_cast<gint>(bus->glib_fds.size()));
    if (count > static_cast<gint>(bus->glib_fds.size())) {
        bus->glib_fds.resize(static_cast<std::size_t>(count));
        count = g_main_context_query(bus->context, bus->max_priority, &glib_timeout, bus->glib_fds.data(), count);
    }
    // Cut to the number in use, so that index i here matches the i-th entry appended below.
    bus->glib_fds.resize(static_cast<std::size_t>(count));
    for (const GPollFD& glib_fd : bus->glib_fds) {
        fds->push_back({glib_fd.fd, static_cast<short>(glib_fd.events), 0});
    }
    // A negative timeout means no limit, so the shorter real one wins: GLib's 200 replaces -1 but
    // leaves 50 alone.
    if (glib_timeout >= 0 && (*timeout_ms < 0 || glib_timeout < *timeout_ms)) {
        *timeout_ms = glib_timeout;
    }
}

// fds must point at the first entry bus_poll_fds appended, as results are matched by position.
void bus_after_poll(SessionBus* bus, const pollfd* fds, int count) {
    for (int i = 0; i < count && i < static_cast<int>(bus->glib_fds.size()); ++i) {
        bus->glib_fds[static_cast<std::size_t>(i)].revents = static_cast<gushort>(fds[i].revents);
    }
    if (g_main_context_check(bus->context, bus->max_priority, bus->glib_fds.data(),
                             static_cast<gint>(bus->glib_fds.size()))) {
        // Signal handlers and the replies to asynchronous calls run in here, so news can be pushed
        // before this returns.
        g_main_context_dispatch(bus->context);
    }
}

void close_session_bus(SessionBus* bus) {
    if (bus == nullptr) {
        return;
    }
    // Sends what is still queued before the connection's reference is dropped.
    g_dbus_connection_flush_sync(bus->connection, nullptr, nullptr);
    g_object_unref(bus->connection);
    g_main_context_release(bus->context);
    delete bus;
}
