// org.freedesktop.ScreenSaver's inhibitors, served where nobody else owns the
// name (sway, a plain X session): Inhibit(application, reason) gives a
// cookie and UnInhibit(cookie) lifts it, at both object paths that callers
// use. A cookie is its caller's alone, and a caller that leaves the bus
// lifts all of its own.
#include "session_bus.h"

namespace {

const char SERVICE_NAME[] = "org.freedesktop.ScreenSaver";
const char* const SERVICE_PATHS[] = {"/ScreenSaver", "/org/freedesktop/ScreenSaver"};
const char INTERFACE_XML[] =
    "<node>"
    "  <interface name='org.freedesktop.ScreenSaver'>"
    "    <method name='Inhibit'>"
    "      <arg type='s' name='application_name' direction='in'/>"
    "      <arg type='s' name='reason_for_inhibit' direction='in'/>"
    "      <arg type='u' name='cookie' direction='out'/>"
    "    </method>"
    "    <method name='UnInhibit'>"
    "      <arg type='u' name='cookie' direction='in'/>"
    "    </method>"
    "  </interface>"
    "</node>";
// RequestName's flags and answer: the desktop's own service may take the
// name over (it may start after the watch); no queueing behind another
// owner; owned.
const guint32 ALLOW_REPLACEMENT = 1;
const guint32 DO_NOT_QUEUE = 4;
const guint32 PRIMARY_OWNER = 1;

struct InhibitorService {
    InhibitorBook book;
    NewsList* news;
};

InhibitorService service = {};

// News when the book turns from empty to holding or back.
void tell_change(bool held_before) {
    bool held = book_holds_any(service.book);
    if (held && !held_before) {
        service.news->push_back({NEWS_INHIBITED, ""});
    } else if (!held && held_before) {
        service.news->push_back({NEWS_UNINHIBITED, ""});
    }
}

void call_method(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                 GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    bool held_before = book_holds_any(service.book);
    if (g_strcmp0(method, "Inhibit") == 0) {
        const gchar* application = nullptr;
        const gchar* reason = nullptr;
        g_variant_get(parameters, "(&s&s)", &application, &reason);
        guint32 cookie = book_inhibit(&service.book, sender, application, reason);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
    } else if (g_strcmp0(method, "UnInhibit") == 0) {
        guint32 cookie = 0;
        g_variant_get(parameters, "(u)", &cookie);
        if (book_uninhibit(&service.book, sender, cookie)) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "no inhibitor with cookie %u was taken by this caller", cookie);
        } else {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    } else {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "no method %s here", method);
    }
    tell_change(held_before);
}

void name_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer) {
    const gchar* name = nullptr;
    const gchar* old_owner = nullptr;
    const gchar* new_owner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    if (name[0] == ':' && new_owner[0] == '\0') {
        bool held_before = book_holds_any(service.book);
        book_owner_left(&service.book, name);
        tell_change(held_before);
    }
}

// The desktop's own service took the name: the inhibitors are its to serve
// from now on, and those held here go.
void name_lost(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer) {
    const gchar* name = nullptr;
    g_variant_get(parameters, "(&s)", &name);
    if (g_strcmp0(name, SERVICE_NAME) != 0) {
        return;
    }
    bool held_before = book_holds_any(service.book);
    service.book.held.clear();
    tell_change(held_before);
    service.news->push_back({NEWS_SERVICE_TAKEN,
                             "another program took org.freedesktop.ScreenSaver: its "
                             "inhibitors are that program's to serve now"});
}

const GDBusInterfaceVTable VTABLE = {call_method, nullptr, nullptr, {}};

}  // namespace

bool serve_inhibitors(SessionBus* bus, NewsList* news) {
    GDBusConnection* connection = bus_connection(bus);
    service.news = news;
    if (bus_name_has_owner(bus, SERVICE_NAME)) {
        return false;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTERFACE_XML, nullptr);
    guint registered[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        registered[i] = g_dbus_connection_register_object(connection, SERVICE_PATHS[i], node->interfaces[0], &VTABLE,
                                                          nullptr, nullptr, nullptr);
    }
    g_dbus_node_info_unref(node);
    // Callers that leave are watched from before the first can call.
    guint subscription = g_dbus_connection_signal_subscribe(
        connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, name_owner_changed, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", SERVICE_NAME, ALLOW_REPLACEMENT | DO_NOT_QUEUE), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, BUS_CALL_MS, nullptr, nullptr);
    guint32 answer = 0;
    if (reply != nullptr) {
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
    }
    if (answer == PRIMARY_OWNER && registered[0] != 0 && registered[1] != 0) {
        g_dbus_connection_signal_subscribe(connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameLost",
                                           "/org/freedesktop/DBus", SERVICE_NAME, G_DBUS_SIGNAL_FLAGS_NONE, name_lost,
                                           nullptr, nullptr);
        return true;
    }
    for (guint id : registered) {
        if (id != 0) {
            g_dbus_connection_unregister_object(connection, id);
        }
    }
    g_dbus_connection_signal_unsubscribe(connection, subscription);
    return false;
}
