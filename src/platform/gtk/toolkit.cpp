// Starting GTK for the dialogs, and which of our windows stand for which GTK
// toplevel.
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/gtk/toolkit.h"

namespace {

// Starts GTK at most once and keeps the list that ties our windows to their GTK toplevels. The
// first outcome is remembered, so a failed start is not tried again. List entries are plain
// pointers that own nothing, so a window must be forgotten before its widget is destroyed.
enum ToolkitState { NOT_TRIED, RUNNING, FAILED };
ToolkitState toolkit = NOT_TRIED;

struct Toplevel {
    HWND window;
    GtkWidget* widget;
};
std::vector<Toplevel> toplevels;

}  // namespace

bool start_gtk() {
    if (toolkit == NOT_TRIED) {
        // Must precede the first GSettings use, which gtk_init makes.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        // Unlike gtk_init, this returns FALSE instead of ending the process, which lets callers
        // report the failure themselves.
        toolkit = gtk_init_check(nullptr, nullptr) ? RUNNING : FAILED;
    }
    return toolkit != RUNNING;
}

std::string gtk_display_failure() {
    const char* x_display = std::getenv("DISPLAY");
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    bool x_set = x_display != nullptr && x_display[0] != '\0';
    bool wayland_set = wayland_display != nullptr && wayland_display[0] != '\0';
    if (!x_set && !wayland_set) {
        return "DISPLAY and WAYLAND_DISPLAY are not set";
    }
    std::string names;
    if (wayland_set) {
        names = std::string(wayland_display) + " (WAYLAND_DISPLAY)";
    }
    if (x_set) {
        // With wayland-0 and :0 both set, this completes "wayland-0 (WAYLAND_DISPLAY) or :0
        // (DISPLAY)".
        names += (wayland_set ? " or " : "") + std::string(x_display) + " (DISPLAY)";
    }
    return "GTK cannot open the display " + names;
}

void register_gtk_window(HWND window, GtkWidget* toplevel) {
    toplevels.push_back({window, toplevel});
}

void forget_gtk_window(HWND window) {
    for (auto it = toplevels.begin(); it != toplevels.end(); ++it) {
        if (it->window == window) {
            // Erasing invalidates the iterator, so the loop must not go on after it.
            toplevels.erase(it);
            return;
        }
    }
}

GtkWindow* gtk_window_for(HWND window) {
    // The window itself is looked up before its owners, so the nearest registered toplevel wins; a
    // null handle yields null.
    for (; window != nullptr; window = window_owner(window)) {
        for (const Toplevel& toplevel : toplevels) {
            if (toplevel.window == window) {
                return GTK_WINDOW(toplevel.widget);
            }
        }
    }
    return nullptr;
}
