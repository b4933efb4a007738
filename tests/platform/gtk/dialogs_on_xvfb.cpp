// The GTK dialog backend on a real X display (each run starts its own Xvfb):
// the setup template laid out without cuts or overlaps, Win32 button
// behaviour, the dialog manager's keys, ending and owner destruction, message
// boxes and the colour chooser. Actions run from GLib timeouts while the
// modal call under test waits, as a user's would.
// Our Win32 declarations first: GLib defines TRUE and FALSE only where they
// are not yet.
#include "platform/backend.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32.h"
#include "setup/resource.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The four radio buttons form one group, although they make two choices: a click on one clears the
// other three.
const int RADIO_IDS[] = {IDC_COUNT_1, IDC_COUNT_2, IDC_TRAIL_NONE, IDC_TRAIL_BOX};

// One WM_COMMAND as the procedure received it: the low word of wParam is the control's id, the
// high word the notification code, and lParam the control's window.
struct Command {
    int id;
    int code;
    LPARAM control;
};
// Filled by test_dialog_proc in order of arrival and mostly read after the modal call has
// returned, so the tests can check both the number and the order of the notifications.
std::vector<Command> commands;
std::function<void(HWND)> on_init;  // runs inside WM_INITDIALOG
// Keeps its value after the dialog has ended, so a test can ask whether that window is still
// alive.
HWND current_dialog = nullptr;

// Answers 0 to every message and never calls EndDialog, not even for IDOK or IDCANCEL. A dialog
// therefore stays open until the test's own step ends it, and several commands can be gathered in
// one run.
INT_PTR CALLBACK test_dialog_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        current_dialog = dialog;
        // Calling an empty std::function throws, so a test that sets no hook has to be skipped
        // here.
        if (on_init) {
            on_init(dialog);
        }
    } else if (message == WM_COMMAND) {
        commands.push_back({LOWORD(wParam), HIWORD(wParam), lParam});
    }
    return 0;
}

// Runs step every 20 ms, inside whatever modal loop is running, until it
// answers true.
void repeat_until(std::function<bool()> step) {
    // The step runs long after this function has returned, so it moves to the heap. The timeout
    // callback captures nothing, as a C function pointer requires, and gets the step through its
    // data pointer.
    auto* held = new std::function<bool()>(std::move(step));
    g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            auto* f = static_cast<std::function<bool()>*>(data);
            // A step may itself open a modal call, such as a message box. GLib does not dispatch a
            // source again while it is still running, so this step is not re-entered from the
            // nested loop, but other timeouts do run there.
            if ((*f)()) {
                // Freed exactly once, just before the source is removed; a step that keeps
                // answering false stays allocated and is tried again.
                delete f;
                return G_SOURCE_REMOVE;
            }
            return G_SOURCE_CONTINUE;
        },
        held);
}

// Gives null as long as no matching window is mapped, which the steps take as a sign to try again
// 20 ms later. With several matches the last one in the list is returned.
GtkWidget* find_toplevel(bool (*matches)(GtkWidget*)) {
    GList* all = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* item = all; item != nullptr; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (gtk_widget_get_mapped(widget) && matches(widget)) {
            found = widget;
        }
    }
    // Frees the list alone; the windows in it belong to GTK.
    g_list_free(all);
    return found;
}

bool is_setup_dialog(GtkWidget* widget) {
    // A widget without a name of its own answers with its type name, so there is always a string
    // to compare.
    return std::string(gtk_widget_get_name(widget)) == "ashfly-dialog-101";
}

bool is_message_dialog(GtkWidget* widget) {
    return GTK_IS_MESSAGE_DIALOG(widget);
}

bool is_colour_chooser(GtkWidget* widget) {
    return GTK_IS_COLOR_CHOOSER_DIALOG(widget);
}

// Walks the tree depth first and puts a parent before its children, so a search through the result
// meets outer widgets first.
void collect(GtkWidget* widget, std::vector<GtkWidget*>* into) {
    into->push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr; child = child->next) {
            collect(GTK_WIDGET(child->data), into);
        }
        g_list_free(children);
    }
}

std::vector<GtkWidget*> widgets_of(GtkWidget* toplevel) {
    std::vector<GtkWidget*> all;
    collect(toplevel, &all);
    return all;
}

// The button, radio button or frame whose text is label.
GtkWidget* control_labelled(GtkWidget* toplevel, const char* label) {
    // Takes the first match in tree order, so texts have to be unique within the dialog for a
    // control to be found reliably.
    for (GtkWidget* widget : widgets_of(toplevel)) {
        // g_strcmp0 accepts null, which a frame or button without a text label returns.
        if (GTK_IS_FRAME(widget) && g_strcmp0(gtk_frame_get_label(GTK_FRAME(widget)), label) == 0) {
            return widget;
        }
        // Covers radio buttons too, since GtkRadioButton derives from GtkButton.
        if (GTK_IS_BUTTON(widget) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(widget)), label) == 0) {
            return widget;
        }
    }
    return nullptr;
}

// Reads the state from the GTK widget and not through BM_GETCHECK, so a test can compare what is
// shown with what the Win32 side reports. A missing control counts as unchecked.
bool shows_checked(GtkWidget* toplevel, const char* label) {
    GtkWidget* radio = control_labelled(toplevel, label);
    return radio != nullptr && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio));
}

// Blocks until the dialog ends and returns the value given to EndDialog. on_init has to be set
// before the call, because nothing else ends the dialog.
INT_PTR run_setup_template(HWND owner = nullptr) {
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_SETUP), owner, test_dialog_proc, 0);
}

// Looks up the template data itself, so the layout can be checked against the same records the
// dialog is built from.
const DialogTemplate* setup_template() {
    for (int i = 0; i < module_dialog_count; ++i) {
        if (module_dialogs[i].id == IDD_SETUP) {
            return &module_dialogs[i];
        }
    }
    return nullptr;
}

class DialogGtk : public ::testing::Test {
  protected:
    // These variables outlive a single test, so leftovers from one would otherwise reach the next.
    void SetUp() override {
        commands.clear();
        on_init = nullptr;
        current_dialog = nullptr;
    }
};

// Every control at its template rectangle, none grown past it, every text
// shown whole, nothing outside the dialog, and no two controls overlapping
// except a group box and what it frames.
TEST_F(DialogGtk, LayoutFollowsTheTemplateWithoutCutsOrOverlaps) {
    on_init = [](HWND dialog) {
        // WM_INITDIALOG arrives before the window is on screen, so the checks wait in a timeout.
        // Inside a step only EXPECT can be used: ASSERT returns without a value, and the step has
        // to answer a bool.
        repeat_until([dialog]() {
            GtkWidget* toplevel = find_toplevel(is_setup_dialog);
            if (toplevel == nullptr) {
                return false;
            }
            GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(toplevel));
            GtkAllocation area;
            // Control positions are counted in the same coordinates as this area, whose corner
            // need not be 0, 0; the bounds below therefore start from area.x and area.y.
            gtk_widget_get_allocation(fixed, &area);
            // Mapped comes before the first layout: on a loaded machine the
            // dialog can be shown a frame before its controls are placed.
            if (area.width <= 1 || area.height <= 1) {
                return false;
            }
            std::printf("dialog client area %d x %d px\n", area.width, area.height);
            const DialogTemplate* setup = setup_template();
            std::vector<GtkAllocation> rects;
            for (int i = 0; i < setup->control_count; ++i) {
                GtkWidget* widget = control_labelled(toplevel, setup->controls[i].text);
                EXPECT_NE(widget, nullptr) << setup->controls[i].text;
                if (widget == nullptr) {
                    continue;
                }
                GtkAllocation rect;
                gtk_widget_get_allocation(widget, &rect);
                int request_width, request_height;
                // GTK gives a widget more than it requested when its content needs more room, so
                // an allocation equal to the request shows that the text did not push the control
                // past its size.
                gtk_widget_get_size_request(widget, &request_width, &request_height);
                EXPECT_EQ(rect.width, request_width) << setup->controls[i].text << " grew past its template size";
                EXPECT_EQ(rect.height, request_height) << setup->controls[i].text;
                EXPECT_GE(rect.x, area.x) << setup->controls[i].text;
                EXPECT_GE(rect.y, area.y) << setup->controls[i].text;
                EXPECT_LE(rect.x + rect.width, area.x + area.width) << setup->controls[i].text;
                EXPECT_LE(rect.y + rect.height, area.y + area.height) << setup->controls[i].text;
                // The text: its label gets at least the width it needs.
                GtkWidget* label = GTK_IS_FRAME(widget) ? gtk_frame_get_label_widget(GTK_FRAME(widget))
                                                        : gtk_bin_get_child(GTK_BIN(widget));
                if (label != nullptr && GTK_IS_LABEL(label)) {
                    int minimum, natural;
                    // The natural width is what the label wants for its whole text; the minimum
                    // can be smaller when a label may be shortened, so it would not prove that
                    // nothing is cut.
                    gtk_widget_get_preferred_width(label, &minimum, &natural);
                    GtkAllocation text;
                    gtk_widget_get_allocation(label, &text);
                    EXPECT_GE(text.width, natural) << setup->controls[i].text << " is cut off";
                    EXPECT_LE(text.x + text.width, rect.x + rect.width) << setup->controls[i].text;
                }
                rects.push_back(rect);
            }
            for (std::size_t a = 0; a < rects.size(); ++a) {
                // Starting at a + 1 visits each pair once and never compares a control with
                // itself.
                for (std::size_t b = a + 1; b < rects.size(); ++b) {
                    // The mask keeps only the bits that tell the kind of button, so other style
                    // flags do not disturb the comparison. A pair with a group box in it is
                    // exempt, as the box surrounds other controls.
                    bool frames = (setup->controls[a].style & BS_TYPEMASK) == BS_GROUPBOX ||
                                  (setup->controls[b].style & BS_TYPEMASK) == BS_GROUPBOX;
                    // Two rectangles overlap when each starts before the other ends, on both axes.
                    // Controls that only touch do not count: with x 0, width 10 and a neighbour at
                    // x 10, the test 10 < 10 is false.
                    bool overlap =
                        rects[a].x < rects[b].x + rects[b].width && rects[b].x < rects[a].x + rects[a].width &&
                        rects[a].y < rects[b].y + rects[b].height && rects[b].y < rects[a].y + rects[a].height;
                    if (!frames) {
                        EXPECT_FALSE(overlap) << setup->controls[a].text << " overlaps " << setup->controls[b].text;
                    }
                }
            }
            EndDialog(dialog, 0);
            return true;
        });
    };
    EXPECT_EQ(run_setup_template(), 0);
}

TEST_F(DialogGtk, RadioButtonsKeepWin32Checks) {
    on_init = [](HWND dialog) {
        repeat_until([dialog]() {
            GtkWidget* toplevel = find_toplevel(is_setup_dialog);
            if (toplevel == nullptr) {
                return false;
            }
            // BM_SETCHECK sets each button freely: all four, then none.
            for (int id : RADIO_IDS) {
                // A plain GTK radio group would clear the other buttons here, whereas BM_SETCHECK
                // in Win32 changes only the button it is sent to.
                SendDlgItemMessageA(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
            }
            // Read in a second loop, since setting a later button could have cleared an earlier
            // one.
            for (int id : RADIO_IDS) {
                EXPECT_EQ(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0), BST_CHECKED) << id;
            }
            for (const char* label : {"1", "2", "None", "Box"}) {
                EXPECT_TRUE(shows_checked(toplevel, label)) << label;
            }
            for (int id : RADIO_IDS) {
                SendDlgItemMessageA(dialog, id, BM_SETCHECK, BST_UNCHECKED, 0);
            }
            for (const char* label : {"1", "2", "None", "Box"}) {
                EXPECT_FALSE(shows_checked(toplevel, label)) << label;
            }
            EXPECT_TRUE(commands.empty()) << "setting a check notifies nobody";

            // A click checks the button and unchecks the other three: one group.
            for (int id : RADIO_IDS) {
                // Checks all four again, so that the click has three others to clear.
                SendDlgItemMessageA(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
            }
            gtk_button_clicked(GTK_BUTTON(control_labelled(toplevel, "Box")));
            EXPECT_TRUE(shows_checked(toplevel, "Box"));
            for (const char* label : {"1", "2", "None"}) {
                EXPECT_FALSE(shows_checked(toplevel, label)) << label;
            }
            EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_TRAIL_BOX, BM_GETCHECK, 0, 0), BST_CHECKED);
            EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_COUNT_2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
            // Clicking the checked button again keeps it checked and notifies.
            gtk_button_clicked(GTK_BUTTON(control_labelled(toplevel, "Box")));
            EXPECT_TRUE(shows_checked(toplevel, "Box"));
            // A push button has no check state and answers 0, but its click still notifies the
            // procedure and becomes the third command.
            gtk_button_clicked(GTK_BUTTON(control_labelled(toplevel, "System 1")));
            EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SYSTEM1_COLOUR, BM_GETCHECK, 0, 0), 0);
            EXPECT_EQ(SendDlgItemMessageA(dialog, 4242, BM_GETCHECK, 0, 0), 0) << "no such control";

            // InvalidateRect and UpdateWindow repaint the dialog before they return.
            static int draws;
            // Static, so that the draw handler can count without a capture; the unary plus turns
            // that lambda into the plain function pointer G_CALLBACK needs.
            draws = 0;
            gulong handler = g_signal_connect(toplevel, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) {
                                                  ++draws;
                                                  // FALSE lets the normal drawing go on after the
                                                  // count.
                                                  return FALSE;
                                              }),
                                              nullptr);
            EXPECT_TRUE(InvalidateRect(dialog, nullptr, TRUE));
            EXPECT_TRUE(UpdateWindow(dialog));
            EXPECT_GE(draws, 1);
            // Disconnected while the window still exists, before the dialog is ended.
            g_signal_handler_disconnect(toplevel, handler);
            EndDialog(dialog, 42);
            return true;
        });
    };
    EXPECT_EQ(run_setup_template(), 42);
    // Three clicks were made, two on Box and one on System 1; the BM_SETCHECK messages add
    // nothing. ASSERT guards the indexing that follows.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].id, IDC_TRAIL_BOX);
    EXPECT_EQ(commands[1].id, IDC_TRAIL_BOX);
    EXPECT_EQ(commands[2].id, IDC_SYSTEM1_COLOUR);
    for (const Command& command : commands) {
        EXPECT_EQ(command.code, BN_CLICKED);
        EXPECT_NE(command.control, 0) << "lParam names the control's window";
    }
    EXPECT_FALSE(window_is_alive(current_dialog)) << "destroyed when DialogBoxParamA returns";
    EXPECT_EQ(find_toplevel(is_setup_dialog), nullptr);
}

GdkEvent* key_event(GtkWidget* toplevel, guint keyval) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference to the event's window, so the event has to hold one of its
    // own.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
    event->key.keyval = keyval;
    event->key.time = GDK_CURRENT_TIME;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(toplevel));
    // An event made by hand names no device, so the seat's keyboard is filled in as the source of
    // the key.
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    return event;
}

// Hands the key straight to the toplevel and not through the X server, so it needs no window
// manager focus and has been handled by the time the call returns.
void press(GtkWidget* toplevel, guint keyval) {
    GdkEvent* event = key_event(toplevel, keyval);
    gtk_widget_event(toplevel, event);
    gdk_event_free(event);
}

// Enter gives the focused push button, else the default one; Escape and the
// close box give IDCANCEL, which reaches the procedure like a click.
TEST_F(DialogGtk, DialogManagerKeysAndCloseBox) {
    on_init = [](HWND dialog) {
        repeat_until([dialog]() {
            GtkWidget* toplevel = find_toplevel(is_setup_dialog);
            if (toplevel == nullptr) {
                return false;
            }
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
            EXPECT_EQ(focus, control_labelled(toplevel, "OK")) << "the first tab stop has the focus";
            // The procedure leaves the dialog open on every command, so all five ways of pressing
            // a button can be tried in one run: OK by focus, OK as the default while a radio
            // button has the focus, Cancel by focus, then Escape and the close box.
            press(toplevel, GDK_KEY_Return);
            gtk_widget_grab_focus(control_labelled(toplevel, "None"));
            press(toplevel, GDK_KEY_KP_Enter);
            gtk_widget_grab_focus(control_labelled(toplevel, "Cancel"));
            press(toplevel, GDK_KEY_Return);
            press(toplevel, GDK_KEY_Escape);
            GdkEvent* close = gdk_event_new(GDK_DELETE);
            close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
            // Sent through GTK's main event handling because that is where an unanswered delete
            // event destroys the window. The dialog still being there afterwards shows that the
            // backend held this back.
            gtk_main_do_event(close);
            gdk_event_free(close);
            EXPECT_NE(find_toplevel(is_setup_dialog), nullptr) << "the close box alone does not end the dialog";
            EndDialog(dialog, 7);
            return true;
        });
    };
    EXPECT_EQ(run_setup_template(), 7);
    const int expected[] = {IDOK, IDOK, IDCANCEL, IDCANCEL, IDCANCEL};
    // ASSERT, because the loop below reads exactly five entries.
    ASSERT_EQ(commands.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(commands[i].id, expected[i]) << i;
        EXPECT_EQ(commands[i].code, BN_CLICKED) << i;
    }
}

// Tab visits the five push buttons in creation order and wraps; from a
// radio button it goes on to the next tab stop after it, as Win32 counts.
TEST_F(DialogGtk, TabVisitsThePushButtonsInCreationOrder) {
    on_init = [](HWND dialog) {
        repeat_until([dialog]() {
            GtkWidget* toplevel = find_toplevel(is_setup_dialog);
            if (toplevel == nullptr) {
                return false;
            }
            // Gives "?" when nothing or something other than a button has the focus, so a wrong
            // focus shows up as a readable difference in the list.
            auto focused = [toplevel]() -> std::string {
                GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
                return focus && GTK_IS_BUTTON(focus) ? gtk_button_get_label(GTK_BUTTON(focus)) : "?";
            };
            std::vector<std::string> visited;
            visited.push_back(focused());
            // Five presses from OK lead round the five push buttons and back to OK, which makes
            // six entries with the starting point.
            for (int i = 0; i < 5; ++i) {
                press(toplevel, GDK_KEY_Tab);
                visited.push_back(focused());
            }
            EXPECT_EQ(visited, (std::vector<std::string>{"OK", "Cancel", "System 1", "System 2", "About", "OK"}));
            // Under X, Shift+Tab arrives as a key symbol of its own, not as Tab with a modifier.
            press(toplevel, GDK_KEY_ISO_Left_Tab);
            EXPECT_EQ(focused(), "About") << "Shift+Tab from the first tab stop wraps to the last";
            // The radio buttons lie between System 2 and About in creation order. From "1" the
            // next tab stop is therefore About, and from "2" the previous one is System 2.
            gtk_widget_grab_focus(control_labelled(toplevel, "1"));
            press(toplevel, GDK_KEY_Tab);
            EXPECT_EQ(focused(), "About") << "the radio buttons between are no tab stops";
            gtk_widget_grab_focus(control_labelled(toplevel, "2"));
            press(toplevel, GDK_KEY_ISO_Left_Tab);
            EXPECT_EQ(focused(), "System 2");
            EXPECT_TRUE(commands.empty()) << "Tab presses nothing";
            EndDialog(dialog, 0);
            return true;
        });
    };
    run_setup_template();
}

bool owner_heard_destroy = false;
// Only notes WM_DESTROY and leaves every message to the default handling, so the owner behaves
// like an ordinary window.
LRESULT CALLBACK owner_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        owner_heard_destroy = true;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(DialogGtk, DestroyingTheOwnerTakesTheDialogAndEndsTheModalCall) {
    WNDCLASSA record = {};
    record.lpfnWndProc = owner_proc;
    record.lpszClassName = "dialog owner";
    RegisterClassA(&record);
    // Static, so that the hook and the step inside it can reach the window without capturing it.
    static HWND owner = nullptr;
    owner = CreateWindowExA(0, "dialog owner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(owner, nullptr);
    owner_heard_destroy = false;
    on_init = [](HWND dialog) {
        repeat_until([dialog]() {
            if (find_toplevel(is_setup_dialog) == nullptr) {
                return false;
            }
            // The result is set before the owner goes. Destroying the owner takes the dialog with
            // it while the modal call is still waiting, and that call must still return 5.
            EndDialog(dialog, 5);
            DestroyWindow(owner);
            return true;
        });
    };
    EXPECT_EQ(run_setup_template(owner), 5);
    EXPECT_TRUE(owner_heard_destroy);
    EXPECT_FALSE(window_is_alive(current_dialog));
    EXPECT_EQ(find_toplevel(is_setup_dialog), nullptr);
}

// Both calls have to fail before a dialog opens: on_init is empty here, so an opened dialog would
// have nobody to end it. -1 sets the failure apart from the results the tests pass to EndDialog.
TEST_F(DialogGtk, UnknownTemplateOrDeadOwnerGivesMinusOne) {
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, test_dialog_proc, 0), -1);
    // A handle value that belongs to no window, in contrast to null, which means no owner at all.
    HWND dead = reinterpret_cast<HWND>(0x7FFFFFF0);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_SETUP), dead, test_dialog_proc, 0), -1);
}

// What the box showed at the moment it was answered. The texts are copies, because the box is gone
// when the test looks at them; transient_for serves only to compare addresses.
struct SeenBox {
    std::string title;
    std::string text;
    GtkWindow* transient_for;
    int buttons;
};
SeenBox seen_box;
GtkWindow* dialog_window = nullptr;

// Answers the next message box with OK, noting what it showed.
void answer_message_box() {
    // Has to be called before MessageBoxA, which blocks: the timeout then fires in the box's own
    // modal loop and finds it there.
    repeat_until([]() {
        GtkWidget* box = find_toplevel(is_message_dialog);
        if (box == nullptr) {
            return false;
        }
        seen_box.title = gtk_window_get_title(GTK_WINDOW(box));
        // g_object_get hands out a newly allocated copy of the string, which is freed once
        // seen_box holds the text.
        gchar* text = nullptr;
        g_object_get(box, "text", &text, nullptr);
        seen_box.text = text ? text : "";
        g_free(text);
        seen_box.transient_for = gtk_window_get_transient_for(GTK_WINDOW(box));
        seen_box.buttons = 0;
        for (GtkWidget* widget : widgets_of(box)) {
            // The condition adds 1 for a visible button and 0 for any other widget.
            seen_box.buttons += GTK_IS_BUTTON(widget) && gtk_widget_get_visible(widget);
        }
        // Ends the box as a click on OK would, so the waiting call can return. Everything has to
        // be read before this.
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
        return true;
    });
}

TEST_F(DialogGtk, MessageBoxShowsTextCaptionAndOneOkOverItsOwner) {
    on_init = [](HWND dialog) {
        repeat_until([dialog]() {
            GtkWidget* toplevel = find_toplevel(is_setup_dialog);
            if (toplevel == nullptr) {
                return false;
            }
            dialog_window = GTK_WINDOW(toplevel);
            answer_message_box();
            // Runs inside the dialog's own step, so two modal loops are nested; the box must close
            // without ending the dialog under it.
            EXPECT_EQ(MessageBoxA(dialog, "owned notice", "About", MB_OK), IDOK);
            EXPECT_EQ(seen_box.title, "About");
            EXPECT_EQ(seen_box.text, "owned notice");
            EXPECT_EQ(seen_box.transient_for, dialog_window);
            EXPECT_EQ(seen_box.buttons, 1);
            EXPECT_NE(find_toplevel(is_setup_dialog), nullptr) << "the dialog stays open behind it";
            EndDialog(dialog, 0);
            return true;
        });
    };
    run_setup_template();
    // Without an owner there must be no parent window either, which the null check on
    // transient_for shows.
    answer_message_box();
    EXPECT_EQ(MessageBoxA(nullptr, "could not write ashfly.ini file", "error", MB_OK), IDOK);
    EXPECT_EQ(seen_box.title, "error");
    EXPECT_EQ(seen_box.text, "could not write ashfly.ini file");
    EXPECT_EQ(seen_box.transient_for, nullptr);
    EXPECT_EQ(seen_box.buttons, 1);
}

// State of a chooser before the answer changes it: the colour it opened on, whether the editor was
// showing, its parent, and the custom colours stored at that time as printed text.
struct ChooserStep {
    GdkRGBA opened_on;
    bool editor_shown;
    GtkWindow* transient_for;
    std::vector<std::string> custom_at_open;
};
ChooserStep seen_chooser;

// Reads GTK's stored custom colours through the settings backend in use and prints each one, so
// that tests can search them as text.
std::vector<std::string> custom_colours() {
    GSettings* settings = g_settings_new("org.gtk.Settings.ColorChooser");
    GVariant* value = g_settings_get_value(settings, "custom-colors");
    std::vector<std::string> result;
    for (gsize i = 0; i < g_variant_n_children(value); ++i) {
        GVariant* child = g_variant_get_child_value(value, i);
        // FALSE leaves out type annotations, so the text holds just the values. Both this string
        // and the child value are new and have to be released in every round.
        gchar* text = g_variant_print(child, FALSE);
        result.push_back(text);
        g_free(text);
        g_variant_unref(child);
    }
    g_variant_unref(value);
    g_object_unref(settings);
    return result;
}

// Answers the next colour chooser: picks the colour (or, without one, gives
// the response), after making a custom colour as a user would.
void answer_chooser(const GdkRGBA* pick, gint response) {
    // The statics outlive this call and are shared by all calls, so one chooser has to be answered
    // before the next answer is set up. The colour is copied, not kept by pointer.
    static GdkRGBA colour;
    static gint answer;
    static bool has_pick;
    has_pick = pick != nullptr;
    if (pick) {
        colour = *pick;
    }
    answer = response;
    repeat_until([]() {
        GtkWidget* chooser = find_toplevel(is_colour_chooser);
        if (chooser == nullptr) {
            return false;
        }
        // Read before a colour is picked below, which would replace the one the chooser opened on.
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(chooser), &seen_chooser.opened_on);
        gboolean editor = FALSE;
        g_object_get(chooser, "show-editor", &editor, nullptr);
        seen_chooser.editor_shown = editor;
        seen_chooser.transient_for = gtk_window_get_transient_for(GTK_WINDOW(chooser));
        // Taken before the next lines store a new custom colour, so it shows only what was there
        // when the chooser opened.
        seen_chooser.custom_at_open = custom_colours();
        GSettings* settings = g_settings_new("org.gtk.Settings.ColorChooser");
        // Leaves a recognisable entry behind, which a later chooser must not find.
        g_settings_set_value(settings, "custom-colors", g_variant_new_parsed("[(0.5, 0.25, 0.125, 1.0)]"));
        g_object_unref(settings);
        if (has_pick) {
            // Also done when the answer is Cancel, so that an unchanged rgbResult proves the
            // picked colour was dropped.
            gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &colour);
        }
        gtk_dialog_response(GTK_DIALOG(chooser), answer);
        return true;
    });
}

TEST_F(DialogGtk, ColourChooserOpensOnTheColourAndGivesTheChoice) {
    on_init = [](HWND dialog) {
        repeat_until([dialog]() {
            GtkWidget* toplevel = find_toplevel(is_setup_dialog);
            if (toplevel == nullptr) {
                return false;
            }
            COLORREF table[16] = {};
            CHOOSECOLORA choice = {};
            // 36 is accepted as the record size here; the 12 set near the end of the test is
            // refused.
            choice.lStructSize = 36;
            choice.hwndOwner = dialog;
            choice.rgbResult = 0x00F08010;  // red 0x10, green 0x80, blue 0xF0
            choice.lpCustColors = table;
            choice.Flags = CC_RGBINIT | CC_FULLOPEN;
            const GdkRGBA picked = {0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 1.0};
            answer_chooser(&picked, GTK_RESPONSE_OK);
            EXPECT_EQ(ChooseColorA(&choice), TRUE);
            // COLORREF holds red in its lowest byte, so red 0x11, green 0x22 and blue 0x33 become
            // 0x00332211.
            EXPECT_EQ(choice.rgbResult, 0x00332211u);
            EXPECT_NEAR(seen_chooser.opened_on.red, 0x10 / 255.0, 1e-6);
            EXPECT_NEAR(seen_chooser.opened_on.green, 0x80 / 255.0, 1e-6);
            EXPECT_NEAR(seen_chooser.opened_on.blue, 0xF0 / 255.0, 1e-6);
            EXPECT_TRUE(seen_chooser.editor_shown);
            EXPECT_EQ(seen_chooser.transient_for, GTK_WINDOW(toplevel));

            // Cancel and close answer 0 and keep rgbResult; the custom colour
            // the first choice made is gone when the next one opens.
            for (gint response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
                answer_chooser(&picked, response);
                // A value that is neither the picked colour nor the earlier result, so any write
                // to it would be seen.
                choice.rgbResult = 0x00010203;
                EXPECT_EQ(ChooseColorA(&choice), FALSE) << response;
                EXPECT_EQ(choice.rgbResult, 0x00010203u) << response;
                // GTK lists the opening colour among them; nothing else.
                for (const std::string& custom : seen_chooser.custom_at_open) {
                    // Looks for the beginning of the entry that answer_chooser stored during the
                    // previous chooser.
                    EXPECT_EQ(custom.find("0.5, 0.25"), std::string::npos) << custom;
                }
                EXPECT_LE(seen_chooser.custom_at_open.size(), 1u);
            }
            choice.lStructSize = 12;
            // No answer is queued for this call, so a chooser that did open would be left waiting.
            EXPECT_EQ(ChooseColorA(&choice), FALSE) << "a record of the wrong size opens nothing";
            EndDialog(dialog, 0);
            return true;
        });
    };
    run_setup_template();
    // Returns a reference of its own, which is dropped at the end. The memory backend keeps
    // settings within the process, so the custom colours written above are not stored for the
    // user.
    GSettingsBackend* backend = g_settings_backend_get_default();
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend") << "nothing reaches the user's dconf";
    g_object_unref(backend);
}

}  // namespace
