// What ends the saver: the saver window's procedure and the per-frame poll.
#include <gtest/gtest.h>

#include <cstring>

#include "display/saver_input.h"
#include "platform/win32.h"

namespace {

// Each test gets a fresh 512 by 384 window whose procedure is saver_window_proc. QuitRequest and
// the message queue outlive a single test, so both are cleared before and after every one.
class SaverInput : public ::testing::Test {
  protected:
    void SetUp() override {
        // A class name can be registered only once per process while SetUp runs for every test,
        // hence the static flag. It stays false after a failed registration, so the next test
        // tries again and reports the failure itself.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA record = {};
            record.lpfnWndProc = saver_window_proc;
            record.lpszClassName = "saver_input_test";
            registered = RegisterClassA(&record) != 0;
            ASSERT_TRUE(registered);
        }
        window = CreateWindowExA(0, "saver_input_test", "saver", WS_POPUP | WS_VISIBLE, 0, 0, 512, 384, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window);
        // Creating the window can run the procedure and queue messages, so the queue is emptied
        // first and the request zeroed last.
        drain_queue();
        QuitRequest = 0;
    }
    void TearDown() override {
        // Destroying the window makes the procedure post a quit message. The drain has to follow,
        // or the next test would find that message in its queue.
        DestroyWindow(window);
        drain_queue();
        QuitRequest = 0;
    }
    // The null window filter also takes messages that belong to no window, such as WM_QUIT. What
    // is taken is dropped without being dispatched.
    static void drain_queue() {
        MSG taken;
        while (PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND window = nullptr;
};

TEST_F(SaverInput, WhichMessagesRaiseTheRequest) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // The amount by which QuitRequest must grow. It is a count rather than a flag, so a single
        // message can add 2.
        int raises;
    };
    // Column and row of a mouse move are judged separately and each adds one when outside the
    // still zone: (253, 192) gives 1, (300, 300) gives 2. The coordinate 65535 is -1 as a signed
    // 16-bit value; read either way it lies outside the zone.
    const Case cases[] = {
        {"key down", WM_KEYDOWN, VK_SPACE, MAKELPARAM(1, 0x39), 1},  // once, scan code 0x39
        {"left down", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10), 1},
        {"right down", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(256, 192), 1},
        {"middle down", WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(256, 192), 1},
        {"key up", WM_KEYUP, VK_SPACE, 0, 0},
        {"alt key", WM_SYSKEYDOWN, 'A', 0, 0},
        {"alt key up", WM_SYSKEYUP, 'A', 0, 0},
        {"character", WM_CHAR, ' ', 0, 0},
        {"left up", WM_LBUTTONUP, 0, MAKELPARAM(10, 10), 0},
        {"right up", WM_RBUTTONUP, 0, MAKELPARAM(10, 10), 0},
        {"middle up", WM_MBUTTONUP, 0, MAKELPARAM(10, 10), 0},
        {"double click", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10), 0},
        {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(10, 10), 0},
        {"paint", WM_PAINT, 0, 0, 0},
        {"focus lost", WM_KILLFOCUS, 0, 0, 0},
        {"quit", WM_QUIT, 0, 0, 0},
        // The still zone is columns 254-257 and rows 191-193.
        {"centre", WM_MOUSEMOVE, 0, MAKELPARAM(256, 192), 0},
        {"zone top left", WM_MOUSEMOVE, 0, MAKELPARAM(254, 191), 0},
        {"zone bottom right", WM_MOUSEMOVE, 0, MAKELPARAM(257, 193), 0},
        {"zone top right", WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(257, 191), 0},
        {"left of zone", WM_MOUSEMOVE, 0, MAKELPARAM(253, 192), 1},
        {"right of zone", WM_MOUSEMOVE, 0, MAKELPARAM(258, 192), 1},
        {"above zone", WM_MOUSEMOVE, 0, MAKELPARAM(256, 190), 1},
        {"below zone", WM_MOUSEMOVE, 0, MAKELPARAM(256, 194), 1},
        {"out both ways", WM_MOUSEMOVE, 0, MAKELPARAM(300, 300), 2},
        {"origin", WM_MOUSEMOVE, 0, MAKELPARAM(0, 0), 2},
        {"left of window", WM_MOUSEMOVE, 0, MAKELPARAM(65535, 192), 1},
        {"above window", WM_MOUSEMOVE, 0, MAKELPARAM(256, 65535), 1},
        {"above and left", WM_MOUSEMOVE, 0, MAKELPARAM(65535, 65535), 2},
    };
    for (const Case& c : cases) {
        QuitRequest = 0;
        // Calling the procedure directly bypasses the queue, so even WM_QUIT, which is addressed
        // to no window, can be handed to it.
        saver_window_proc(window, c.message, c.wParam, c.lParam);
        EXPECT_EQ(c.raises, QuitRequest) << c.name;
    }
}

TEST_F(SaverInput, EveryMessageGetsTheDefaultProcessing) {
    // The default processing answers WM_NCCREATE with TRUE.
    EXPECT_EQ(TRUE, saver_window_proc(window, WM_NCCREATE, 0, 0));
    // Alt+F4 closes the window by default; its WM_DESTROY posts the quit
    // message with 0, and nothing is raised until a poll takes it.
    saver_window_proc(window, WM_SYSKEYDOWN, VK_F4, 0);
    EXPECT_EQ(0, QuitRequest);
    MSG record = {};
    std::int32_t counter = 0;
    poll_message(&record, window, 0, 0, PM_REMOVE, &counter);
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), record.message);
    EXPECT_EQ(0u, record.wParam);
    EXPECT_EQ(1, counter);
    // The default processing has already destroyed this window, so TearDown must not be given the
    // stale handle.
    window = nullptr;
}

TEST_F(SaverInput, DestroyPostsQuitZero) {
    // An earlier quit with code 9 is posted and thrown away first, so the 0 found below must come
    // from WM_DESTROY and not from a remembered exit code. The message is handed straight to the
    // procedure, so the window itself still exists for TearDown.
    PostQuitMessage(9);
    drain_queue();
    saver_window_proc(window, WM_DESTROY, 0, 0);
    MSG record = {};
    ASSERT_TRUE(PeekMessageA(&record, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), record.message);
    EXPECT_EQ(0u, record.wParam);
}

TEST_F(SaverInput, PollWithNothingPendingChangesNothing) {
    MSG record;
    // The record is filled with a recognisable pattern, so a poll that wrote to it without having
    // a message would show in the byte comparison.
    std::memset(&record, 0x5A, sizeof record);
    MSG before = record;
    std::int32_t counter = 0;
    poll_message(&record, window, 0, 0, PM_REMOVE, &counter);
    EXPECT_EQ(0, counter);
    EXPECT_EQ(0, QuitRequest);
    EXPECT_EQ(0, std::memcmp(&before, &record, sizeof record));
}

TEST_F(SaverInput, PollTakesTheQuitMessageWithOrWithoutCounter) {
    for (bool with_counter : {true, false}) {
        SCOPED_TRACE(with_counter);
        // The code 5 differs from the zeroed record, which proves that wParam was filled from the
        // queue. Quitting is reported through the optional counter alone, and QuitRequest stays 0.
        PostQuitMessage(5);
        MSG record = {};
        std::int32_t counter = 0;
        poll_message(&record, window, 0, 0, PM_REMOVE, with_counter ? &counter : nullptr);
        EXPECT_EQ(static_cast<UINT>(WM_QUIT), record.message);
        EXPECT_EQ(5u, record.wParam);
        EXPECT_EQ(with_counter ? 1 : 0, counter);
        EXPECT_EQ(0, QuitRequest);
        MSG left;
        // PM_NOREMOVE looks without taking, so this check does not itself remove a message that
        // the poll left behind.
        EXPECT_FALSE(PeekMessageA(&left, nullptr, 0, 0, PM_NOREMOVE)) << "the quit message was not removed";
    }
}

TEST_F(SaverInput, PollTakesOneMessagePerCallAndDispatchesIt) {
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    // The two messages have different wParam values, so the record shows which one each poll took:
    // the key first, then the button, with the request going from 0 to 1 to 2.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    MSG record = {};
    std::int32_t counter = 0;
    poll_message(&record, window, 0, 0, PM_REMOVE, &counter);
    EXPECT_EQ(1, QuitRequest);
    EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), record.message);
    EXPECT_EQ(static_cast<WPARAM>(VK_SPACE), record.wParam);
    poll_message(&record, window, 0, 0, PM_REMOVE, &counter);
    EXPECT_EQ(2, QuitRequest);
    EXPECT_EQ(static_cast<WPARAM>(MK_LBUTTON), record.wParam);
    EXPECT_EQ(0, counter) << "only the quit message raises the poll's counter";
}

TEST_F(SaverInput, PollPassesFilterAndRemovalThrough) {
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    MSG record = {};
    // The filter range holds WM_MOUSEMOVE alone, so the waiting key press is neither dispatched
    // nor removed.
    poll_message(&record, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE, nullptr);
    EXPECT_EQ(0, QuitRequest) << "the number filter was not applied";
    poll_message(&record, window, 0, 0, PM_NOREMOVE, nullptr);
    poll_message(&record, window, 0, 0, PM_NOREMOVE, nullptr);
    EXPECT_EQ(2, QuitRequest) << "PM_NOREMOVE leaves the message for the next poll";
    // This poll dispatches the key press a third time and removes it. The next one finds the queue
    // empty, so the request stops at 3.
    poll_message(&record, window, 0, 0, PM_REMOVE, nullptr);
    poll_message(&record, window, 0, 0, PM_REMOVE, nullptr);
    EXPECT_EQ(3, QuitRequest);
}

}  // namespace
