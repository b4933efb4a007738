// What the GTK dialog backend's files share (dialog, message_box,
// colour_chooser, toolkit, dialog_units). Only the files of gtk/ include this.
#pragma once

// win32.h first: GLib defines TRUE and FALSE only where they are not yet.
#include "platform/win32.h"

#include <gtk/gtk.h>

#include <string>

// Starts GTK once for the process. True when it cannot start (no display);
// then the caller reports it. Before GTK starts, GSettings is pointed at its
// in-memory backend, so nothing the toolkit remembers (the colour chooser's
// custom colours) is written to the user's settings.
bool start_gtk();

// Why GTK could not start, naming the displays it was given: "DISPLAY and
// WAYLAND_DISPLAY are not set", or "GTK cannot open the display :5
// (DISPLAY)".
std::string gtk_display_failure();

// The toplevel GTK window that stands for one of our windows (a dialog), so
// that message boxes and the colour chooser open over it; null when the
// window has none. Searches the owner chain.
GtkWindow* gtk_window_for(HWND window);
void register_gtk_window(HWND window, GtkWidget* toplevel);
void forget_gtk_window(HWND window);

// Dialog base units: the average character width and the line height of a
// font in pixels, as Win32 takes them from the dialog's font.
struct DialogBaseUnits {
    int x;
    int y;
};

// From the font the widget draws with: the average width of "A".."Z" and
// "a".."z", halved and rounded, and ascent + descent rounded up.
DialogBaseUnits measure_dialog_base_units(GtkWidget* widget);

// Dialog units to pixels, rounded as Win32 rounds them (MulDiv).
int dialog_x_to_pixels(int units, DialogBaseUnits base);
int dialog_y_to_pixels(int units, DialogBaseUnits base);
