// Message boxes as modal GTK message dialogs: the text, the caption and one
// OK button, over the owner's window when it has one. Where GTK cannot start
// the box becomes one line on stderr, so the user still learns of it.
#include <cstdio>

#include "platform/gtk/toolkit.h"

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT) {
    if (start_gtk()) {
        std::fprintf(stderr, "ashfly: %s: %s\n", caption ? caption : "", text ? text : "");
        return IDOK;
    }
    GtkWindow* parent = gtk_window_for(owner);
    // GTK_MESSAGE_OTHER: no icon, as MB_OK without an icon flag shows none.
    GtkWidget* box =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text ? text : "");
    gtk_window_set_title(GTK_WINDOW(box), caption ? caption : "Error");
    if (parent == nullptr) {
        gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    }
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    return IDOK;
}
