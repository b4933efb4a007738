// Default processing: closing, Alt+F4 and the quit message that the saver's
// own WM_DESTROY posts.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/win32.h"

namespace {

// Messages in order of arrival. Creating a window also adds to it, so a test clears it just before
// the dispatch it measures.
std::vector<UINT> heard;

// Records the message before default processing runs, so messages sent from inside DefWindowProcA
// land after the one that caused them.
LRESULT CALLBACK closing_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    heard.push_back(message);
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND make_closing_window() {
    // A class name can be registered only once per process, and both tests make windows of this
    // class. The flag is set only on success, so a failed registration is tried again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA record = {};
        record.lpfnWndProc = closing_proc;
        record.lpszClassName = "closing";
        registered = RegisterClassA(&record) != 0;
    }
    return CreateWindowExA(0, "closing", "", WS_POPUP | WS_VISIBLE, 0, 0, 512, 384, nullptr, nullptr, nullptr, nullptr);
}

// Also takes a WM_QUIT left by an earlier window, which would otherwise satisfy the next case's
// poll.
void drain() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace

TEST(DefWindowProc, CloseRequestsDestroyTheWindow) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        std::vector<UINT> expected;
    };
    // Windows keeps the low four bits of a WM_SYSCOMMAND wParam for itself, so SC_CLOSE | 2 must
    // still count as SC_CLOSE.
    const Case cases[] = {
        {"close", WM_CLOSE, 0, {WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
        {"system close", WM_SYSCOMMAND, SC_CLOSE, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
        {"system close, low bits set",
         WM_SYSCOMMAND,
         SC_CLOSE | 2,
         {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
        {"alt+f4", WM_SYSKEYDOWN, VK_F4, {WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
        {"alt+x", WM_SYSKEYDOWN, 'X', {WM_SYSKEYDOWN}},
        {"f10", WM_SYSKEYDOWN, VK_F10, {WM_SYSKEYDOWN}},
        {"f4 alone", WM_KEYDOWN, VK_F4, {WM_KEYDOWN}},
    };
    for (const Case& c : cases) {
        drain();
        HWND window = make_closing_window();
        ASSERT_NE(window, nullptr);
        heard.clear();
        MSG msg = {window, c.message, c.wParam, 0, 0, {0, 0}};
        EXPECT_EQ(DispatchMessageA(&msg), 0) << c.name;
        EXPECT_EQ(heard, c.expected) << c.name;
        // In this table a lone message means that default processing did nothing more, so a longer
        // list marks the cases that close.
        bool closed = c.expected.size() > 1;
        EXPECT_EQ(window_is_alive(window), !closed) << c.name;
        // A destroyed saver window's quit message reaches a poll filtered on it.
        MSG taken = {};
        // A window that stays open may have other messages waiting, so the message number is
        // compared as well as the result.
        BOOL got = PeekMessageA(&taken, window, 0, 0, PM_REMOVE);
        EXPECT_EQ(got != FALSE && taken.message == WM_QUIT, closed) << c.name;
        // Windows still open are destroyed here. That posts another quit message, which the drain
        // at the top of the next pass removes.
        DestroyWindow(window);
    }
    drain();
}

TEST(DefWindowProc, AnswersZeroToEverythingElse) {
    HWND window = make_closing_window();
    const UINT messages[] = {WM_KEYDOWN, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_PAINT, WM_ACTIVATE, WM_SETFOCUS};
    for (UINT message : messages) {
        EXPECT_EQ(DefWindowProcA(window, message, 1, 2), 0) << message;
    }
    // WM_NCCREATE is the exception to the zero answers: zero there would make window creation
    // fail.
    EXPECT_EQ(DefWindowProcA(window, WM_NCCREATE, 0, 0), TRUE);
    EXPECT_TRUE(window_is_alive(window));
    DestroyWindow(window);
    drain();
}
