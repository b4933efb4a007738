// The common colour chooser as a GtkColorChooserDialog: opened on rgbResult
// (CC_RGBINIT) with the editor shown (CC_FULLOPEN), answering 1 with the
// chosen colour or 0 when the user cancels or closes it.
//
// GTK keeps the custom colours a user makes in GSettings. Its in-memory
// backend (see start_gtk) keeps them from the user's settings; clearing them
// before each choice makes every choice start without the last one's.
#include <cmath>

#include "platform/gtk/toolkit.h"

namespace {

// 36 on 32-bit Windows, the size callers are written for; our own record is
// larger on a 64-bit build.
const DWORD WINDOWS_RECORD_SIZE = 36;

void forget_custom_colours() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gtk.Settings.ColorChooser", TRUE) : nullptr;
    if (schema == nullptr) {
        return;
    }
    g_settings_schema_unref(schema);
    GSettings* settings = g_settings_new("org.gtk.Settings.ColorChooser");
    g_settings_reset(settings, "custom-colors");
    g_settings_reset(settings, "selected-color");
    g_object_unref(settings);
}

double channel_to_unit(BYTE channel) {
    return static_cast<double>(channel) / 255.0;
}

BYTE unit_to_channel(double value) {
    long channel = std::lround(value * 255.0);
    channel = channel < 0 ? 0 : channel > 255 ? 255 : channel;
    return static_cast<BYTE>(channel);
}

}  // namespace

BOOL WINAPI ChooseColorA(LPCHOOSECOLORA choose) {
    if (choose == nullptr || (choose->lStructSize != WINDOWS_RECORD_SIZE && choose->lStructSize != sizeof *choose) ||
        choose->lpCustColors == nullptr || start_gtk()) {
        return FALSE;
    }
    forget_custom_colours();
    GtkWindow* parent = gtk_window_for(choose->hwndOwner);
    GtkWidget* chooser = gtk_color_chooser_dialog_new("Color", parent);
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(chooser), FALSE);
    GdkRGBA start = {0.0, 0.0, 0.0, 1.0};
    if (choose->Flags & CC_RGBINIT) {
        start.red = channel_to_unit(GetRValue(choose->rgbResult));
        start.green = channel_to_unit(GetGValue(choose->rgbResult));
        start.blue = channel_to_unit(GetBValue(choose->rgbResult));
    }
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &start);
    g_object_set(chooser, "show-editor", (choose->Flags & CC_FULLOPEN) ? TRUE : FALSE, nullptr);
    gint response = gtk_dialog_run(GTK_DIALOG(chooser));
    BOOL chosen = FALSE;
    if (response == GTK_RESPONSE_OK) {
        GdkRGBA picked;
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(chooser), &picked);
        choose->rgbResult =
            RGB(unit_to_channel(picked.red), unit_to_channel(picked.green), unit_to_channel(picked.blue));
        chosen = TRUE;
    }
    gtk_widget_destroy(chooser);
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    return chosen;
}
