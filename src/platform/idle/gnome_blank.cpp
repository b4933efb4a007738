// GNOME's own blank: gnome-settings-daemon blanks the whole screen, a
// running saver included, after org.gnome.desktop.session idle-delay
// seconds (0: never).
#include <gio/gio.h>

#include "idle_parts.h"

int read_gnome_idle_delay() {
    const char SCHEMA[] = "org.gnome.desktop.session";
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source != nullptr ? g_settings_schema_source_lookup(source, SCHEMA, TRUE) : nullptr;
    if (schema == nullptr) {
        return 0;
    }
    bool has_key = g_settings_schema_has_key(schema, "idle-delay");
    g_settings_schema_unref(schema);
    if (!has_key) {
        return 0;
    }
    GSettings* settings = g_settings_new(SCHEMA);
    guint delay = g_settings_get_uint(settings, "idle-delay");
    g_object_unref(settings);
    return delay > 86400u ? 86400 : static_cast<int>(delay);
}
