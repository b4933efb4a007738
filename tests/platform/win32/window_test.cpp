// Window classes, windows and their destruction, and the per-window data that
// backends keep.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/win32.h"

namespace {

struct Heard {
    HWND window;
    UINT message;
};
// No fixture empties this list, so a test that reads it has to clear it first.
std::vector<Heard> heard;
// It acts on every window that uses recording_proc, so a test that changes it must put 0 back
// before it creates further windows.
LRESULT create_answer = 0;  // what the procedure answers to WM_CREATE

LRESULT CALLBACK recording_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before the answer is given, so even a refused creation leaves its handle here for
    // the test to look at.
    heard.push_back({window, message});
    if (message == WM_CREATE) {
        return create_answer;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Refuses at the first creation message, whereas recording_proc can refuse at WM_CREATE, one step
// later.
LRESULT CALLBACK refusing_proc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_NCCREATE ? FALSE : 0;
}

// Takes a null name or procedure as it is, which lets the registration test build records that
// must be turned down.
WNDCLASSA class_named(LPCSTR name, WNDPROC procedure = recording_proc) {
    WNDCLASSA record = {};
    record.style = CS_VREDRAW | CS_HREDRAW;
    record.lpfnWndProc = procedure;
    record.lpszClassName = name;
    return record;
}

HWND make_window(LPCSTR class_name, HWND owner = nullptr, DWORD style = WS_POPUP) {
    return CreateWindowExA(0, class_name, "test", style, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
}

// Picks out one window's messages in the order heard, since several windows write to the same
// list.
std::vector<UINT> messages_of(HWND window) {
    std::vector<UINT> result;
    for (const Heard& h : heard) {
        if (h.window == window) {
            result.push_back(h.message);
        }
    }
    return result;
}

}  // namespace

TEST(RegisterClass, GivesAnAtomOnceForEachName) {
    // Classes stay registered after a test, so each test in this file registers names of its own.
    WNDCLASSA record = class_named("register once");
    EXPECT_NE(RegisterClassA(&record), 0);
    EXPECT_EQ(RegisterClassA(&record), 0);
    WNDCLASSA other_case = class_named("REGISTER ONCE");
    EXPECT_EQ(RegisterClassA(&other_case), 0) << "class names ignore case";

    // Each of these records lacks one thing only, so each refusal has a single cause.
    WNDCLASSA no_name = class_named(nullptr);
    WNDCLASSA empty_name = class_named("");
    WNDCLASSA no_procedure = class_named("no procedure", nullptr);
    EXPECT_EQ(RegisterClassA(&no_name), 0);
    EXPECT_EQ(RegisterClassA(&empty_name), 0);
    EXPECT_EQ(RegisterClassA(&no_procedure), 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
}

TEST(CreateWindow, ProcedureHearsCreationAndLaterMessages) {
    WNDCLASSA record = class_named("create");
    ATOM atom = RegisterClassA(&record);
    ASSERT_NE(atom, 0);
    heard.clear();
    HWND window = make_window("create");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window_is_alive(window));
    // The whole list is compared: creation sends these two messages in this order and nothing
    // else.
    EXPECT_EQ(messages_of(window), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));

    SendMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(messages_of(window).back(), static_cast<UINT>(WM_KEYDOWN));

    // MAKEINTRESOURCEA carries the atom in the pointer itself, so the class is found by number and
    // no string is read.
    HWND by_atom = make_window(MAKEINTRESOURCEA(atom));
    EXPECT_NE(by_atom, nullptr);
    EXPECT_NE(by_atom, window);
    DestroyWindow(window);
    DestroyWindow(by_atom);
}

TEST(CreateWindow, FailsForUnknownClassDeadOwnerOrRefusingProcedure) {
    EXPECT_EQ(make_window("no such class"), nullptr);

    WNDCLASSA record = class_named("refuse at create");
    ASSERT_NE(RegisterClassA(&record), 0);
    heard.clear();
    // -1 as the answer to WM_CREATE refuses the window. It already exists by then and has to be
    // torn down again, which is why WM_NCDESTROY is the last message heard.
    create_answer = -1;
    EXPECT_EQ(make_window("refuse at create"), nullptr);
    // Reset before the ASSERT below can leave the test; the owner created further down uses this
    // class too and would be refused as well.
    create_answer = 0;
    ASSERT_FALSE(heard.empty());
    // make_window returned null, so the handle can only come from the first recorded message.
    EXPECT_FALSE(window_is_alive(heard.front().window));
    EXPECT_EQ(heard.back().message, static_cast<UINT>(WM_NCDESTROY));

    WNDCLASSA refusing = class_named("refuse at nccreate", refusing_proc);
    ASSERT_NE(RegisterClassA(&refusing), 0);
    EXPECT_EQ(make_window("refuse at nccreate"), nullptr);

    HWND owner = make_window("refuse at create");
    ASSERT_NE(owner, nullptr);
    // The handle value stays in owner but names a dead window from here on, and a creation that
    // passes it must fail.
    DestroyWindow(owner);
    EXPECT_EQ(make_window("refuse at create", owner), nullptr);
}

namespace {
std::vector<HWND> hooked;
void record_hook(HWND window) {
    hooked.push_back(window);
    heard.push_back({window, 0});  // 0 marks the hook's place among the messages
}
}  // namespace

TEST(DestroyWindow, OwnedWindowsFirstThenDestroyHookNcDestroy) {
    WNDCLASSA record = class_named("destroy");
    ASSERT_NE(RegisterClassA(&record), 0);
    HWND owner = make_window("destroy");
    HWND owned = make_window("destroy", owner);
    HWND unrelated = make_window("destroy");
    ASSERT_TRUE(owner && owned && unrelated);
    EXPECT_EQ(window_owner(owned), owner);
    // Both get the hook, so the record shows where it runs for an owned window as well as for its
    // owner.
    window_set_destroy_hook(owner, record_hook);
    window_set_destroy_hook(owned, record_hook);
    // Only the address matters: window_native must give back the same pointer while the window
    // lives, and null once it is gone.
    static int native_thing;
    window_set_native(owner, &native_thing);
    EXPECT_EQ(window_native(owner), &native_thing);

    heard.clear();
    hooked.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    // The owned window goes through all its steps before the owner hears anything. The hook runs
    // between WM_DESTROY and WM_NCDESTROY of its own window.
    std::vector<Heard> expected = {{owned, WM_DESTROY}, {owned, 0}, {owned, WM_NCDESTROY},
                                   {owner, WM_DESTROY}, {owner, 0}, {owner, WM_NCDESTROY}};
    // Must stop the test on a difference, as the loop indexes both lists by the expected length.
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(heard[i].window, expected[i].window) << i;
        EXPECT_EQ(heard[i].message, expected[i].message) << i;
    }
    EXPECT_FALSE(window_is_alive(owner));
    EXPECT_FALSE(window_is_alive(owned));
    EXPECT_TRUE(window_is_alive(unrelated));
    EXPECT_EQ(window_native(owner), nullptr);

    heard.clear();
    EXPECT_FALSE(DestroyWindow(owner)) << "a dead handle";
    // The send answers 0 without reaching the procedure, as the empty list confirms.
    EXPECT_EQ(SendMessageA(owner, WM_KEYDOWN, 0, 0), 0);
    EXPECT_TRUE(heard.empty()) << "a dead window hears nothing";
    DestroyWindow(unrelated);
}

TEST(DestroyWindow, MessagesQueuedForTheDeadWindowAreDropped) {
    WNDCLASSA record = class_named("drop queued");
    ASSERT_NE(RegisterClassA(&record), 0);
    HWND dying = make_window("drop queued");
    HWND staying = make_window("drop queued");
    PostMessageA(dying, WM_KEYDOWN, 'A', 0);
    PostMessageA(staying, WM_KEYDOWN, 'B', 0);
    DestroyWindow(dying);
    // Were 'C' queued in spite of the dead handle, the last peek below would find it.
    EXPECT_FALSE(PostMessageA(dying, WM_KEYDOWN, 'C', 0));
    MSG msg;
    // No filter is set, so 'A' would come out first if it had outlived its window.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, staying);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('B'));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(staying);
}

TEST(InternalWindow, ReachesItsProcedureAndKeepsOwnerAndStyle) {
    // No class is registered for these windows; the procedure is handed over directly.
    HWND owner = create_internal_window(nullptr, WS_POPUP, recording_proc);
    HWND control = create_internal_window(owner, WS_CHILD | WS_VISIBLE, recording_proc);
    ASSERT_TRUE(owner && control);
    EXPECT_EQ(window_owner(control), owner);
    EXPECT_EQ(window_style(control), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    // Leaves out whatever was heard during creation, so that only the message sent next is
    // compared.
    heard.clear();
    SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(messages_of(control), (std::vector<UINT>{BM_SETCHECK}));
    EXPECT_EQ(create_internal_window(nullptr, 0, nullptr), nullptr);
    DestroyWindow(owner);
    // The control was not destroyed by name: it goes down with its owner.
    EXPECT_FALSE(window_is_alive(control));
}

TEST(StockObjects, HandlesAreThereAndCursorCounts) {
    EXPECT_NE(LoadIconA(nullptr, IDI_WINLOGO), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    // ShowCursor returns the count after the change, so taking 1 off gives the count from before
    // the call. From 0 the four calls return 1, 0, -1 and 0, and the count ends where it began.
    int start = ShowCursor(TRUE) - 1;
    EXPECT_EQ(ShowCursor(FALSE), start);
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    EXPECT_EQ(ShowCursor(TRUE), start);
}
