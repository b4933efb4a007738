// The message queue: posting, the filters of PeekMessageA, the quit message,
// GetMessageA and dispatching.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/null_screen/null_screen.h"
#include "platform/win32.h"

namespace {

// Filled by recording_proc and emptied as the last step of SetUp, so a test sees just the messages
// delivered after its windows were made.
std::vector<MSG> dispatched;

LRESULT CALLBACK recording_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG heard = {window, message, wParam, lParam, 0, {0, 0}};
    dispatched.push_back(heard);
    // The 7 sets this result apart from a plain default answer: where DefWindowProcA gives 0, the
    // caller gets 7. Creation still goes through, since 0 + 7 is not the -1 with which WM_CREATE
    // refuses a window.
    return DefWindowProcA(window, message, wParam, lParam) + 7;
}

class Queue : public ::testing::Test {
  protected:
    void SetUp() override {
        capture_reset();
        // The class outlives a single test and a second registration of its name would return 0,
        // so the flag lets just the first SetUp register it.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA record = {};
            record.lpfnWndProc = recording_proc;
            record.lpszClassName = "queue";
            ASSERT_NE(RegisterClassA(&record), 0);
            registered = true;
        }
        first = CreateWindowExA(0, "queue", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        second = CreateWindowExA(0, "queue", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(first && second);
        // recording_proc has already heard the creation messages of both windows; drop them.
        dispatched.clear();
    }
    void TearDown() override {
        capture_reset();  // before draining, or every poll would bring a new quit message
        DestroyWindow(first);
        DestroyWindow(second);
        MSG msg;
        // Messages without a window do not go away with first and second. The WM_COMMAND posted to
        // no window in WindowAndNumberFilters is taken out here, or the next test would find it.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND first = nullptr;
    HWND second = nullptr;
};

}  // namespace

TEST_F(Queue, PeekTakesInOrderAndNoRemoveLeavesTheMessage) {
    PostMessageA(first, WM_KEYDOWN, 'A', 1);
    PostMessageA(first, WM_KEYDOWN, 'B', 2);
    MSG msg = {};
    // PM_NOREMOVE shows 'A' and leaves it at the head, so the following PM_REMOVE must give 'A'
    // again before 'B' can come.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(msg.lParam, 1);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('B'));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(dispatched.empty()) << "peeking dispatches nothing";
}

TEST_F(Queue, WindowAndNumberFilters) {
    // The wParam values 1 to 4 identify the messages; each case names the one it should find
    // first.
    PostMessageA(second, WM_KEYDOWN, 1, 0);
    PostMessageA(first, WM_LBUTTONDOWN, 2, 0);
    PostMessageA(first, WM_KEYDOWN, 3, 0);
    PostMessageA(nullptr, WM_COMMAND, 4, 0);  // a thread message
    struct Case {
        HWND window;
        UINT first_number, last_number;
        WPARAM expected;  // 0: nothing taken
    };
    // A range of 0 to 0 means no number filter. In the reversed case WM_LBUTTONUP (0x202) to
    // WM_KEYUP (0x101), WM_LBUTTONDOWN (0x201) falls in the gap and is passed over, while
    // WM_KEYDOWN (0x100) lies below it and is found. A thread message does not match a filter that
    // names a window.
    const Case cases[] = {
        {first, 0, 0, 2},
        {second, 0, 0, 1},
        {first, WM_KEYDOWN, WM_KEYDOWN, 3},
        {first, WM_MOUSEMOVE, WM_MBUTTONUP, 2},
        {nullptr, WM_COMMAND, WM_COMMAND, 4},
        {first, WM_COMMAND, WM_COMMAND, 0},
        // first above last: everything outside the gap between them
        {first, WM_LBUTTONUP, WM_KEYUP, 3},
        {first, WM_MOUSEMOVE, WM_MOUSEMOVE, 0},
    };
    for (const Case& c : cases) {
        MSG msg = {};
        // PM_NOREMOVE keeps all four messages queued, so the cases do not depend on their order.
        BOOL taken = PeekMessageA(&msg, c.window, c.first_number, c.last_number, PM_NOREMOVE);
        EXPECT_EQ(taken != FALSE, c.expected != 0) << c.first_number << "-" << c.last_number;
        if (taken) {
            EXPECT_EQ(msg.wParam, c.expected) << c.first_number << "-" << c.last_number;
        }
    }
}

TEST_F(Queue, QuitComesAfterPostedMessagesWhateverTheWindowFilter) {
    // Posted before the key, yet expected after it.
    PostQuitMessage(5);
    PostMessageA(first, WM_KEYDOWN, 'K', 0);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, first, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    // The filter names second while nothing is queued for it. PM_NOREMOVE must leave the quit
    // message pending for the next call.
    ASSERT_TRUE(PeekMessageA(&msg, second, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    ASSERT_TRUE(PeekMessageA(&msg, first, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&msg, first, 0, 0, PM_REMOVE)) << "the quit message is handed over once";

    // Also when the filter names a window that has died meanwhile.
    DestroyWindow(second);
    PostQuitMessage(0);
    ASSERT_TRUE(PeekMessageA(&msg, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(Queue, PeekMovesBackendInputInBeforeLooking) {
    // The capturing screen's poll hands over a quit message from the first
    // poll on; PeekMessageA sees it in that same call.
    capture_end_after_polls(1);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, first, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // A count of 1 shows that the quit message was found by the call that polled, without a second
    // poll.
    EXPECT_EQ(capture_counts().polls, 1);
}

TEST_F(Queue, InputMovesKeepOnePendingMove) {
    // The move to (1, 1) gives way to the one to (2, 2) right behind it. The button press stands
    // between (2, 2) and (3, 3), so both moves stay and the press keeps its place; (4, 4) is for
    // another window. Five posts leave four messages.
    post_input_message(first, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    post_input_message(first, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    post_input_message(first, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    post_input_message(first, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3));
    post_input_message(second, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    const LPARAM expected[] = {MAKELPARAM(2, 2), MAKELPARAM(2, 2), MAKELPARAM(3, 3), MAKELPARAM(4, 4)};
    MSG msg = {};
    for (LPARAM lParam : expected) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.lParam, lParam);
    }
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, GetMessageGivesFalseOnlyForQuit) {
    // GetMessageA waits on an empty queue, so both messages must be there before the first call.
    PostMessageA(first, WM_KEYDOWN, 'G', 0);
    PostQuitMessage(3);
    MSG msg = {};
    EXPECT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('G'));
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Queue, DispatchRunsTheTargetProcedureOnly) {
    // Built by hand and never posted: dispatching works from the structure alone and needs no
    // queue.
    MSG key = {second, WM_KEYDOWN, 'D', 9, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&key), 7) << "the procedure's result is returned";
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].hwnd, second);
    EXPECT_EQ(dispatched[0].wParam, static_cast<WPARAM>('D'));
    EXPECT_EQ(dispatched[0].lParam, 9);

    MSG quit = {nullptr, WM_QUIT, 0, 0, 0, {0, 0}};
    MSG thread_message = {nullptr, WM_COMMAND, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&key));
    // Neither message has a window, so no procedure runs: the answer is 0 instead of 7 and the
    // record stays at one entry.
    EXPECT_EQ(DispatchMessageA(&quit), 0);
    EXPECT_EQ(DispatchMessageA(&thread_message), 0);
    EXPECT_EQ(dispatched.size(), 1u);
}
