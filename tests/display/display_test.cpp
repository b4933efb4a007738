// The saver window and the display start-up, presents and release, over the
// capturing screen. The window class "main" can be registered once per
// process, as on Windows, so every run of init_display happens in a child
// process of its own (a death test that must exit with 0).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "platform/backend.h"
#include "platform/null_screen/null_screen.h"
#include "settings/settings.h"

namespace {

int problems = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "not so: %s\n", what);
        ++problems;
    }
}
#define CHECK(condition) check(condition, #condition)

void finish() {
    std::fflush(stderr);
    std::_Exit(problems == 0 ? 0 : 1);
}

std::vector<unsigned char> last_frame;
const unsigned char* last_frame_at = nullptr;
int last_bits = 0;
void keep_frame(const unsigned char* frame, std::size_t size, int bits_per_pixel, void*) {
    last_frame.assign(frame, frame + size);
    last_frame_at = frame;
    last_bits = bits_per_pixel;
}

// An asymmetric picture in colours whose channels differ, so a swap of red
// and blue, a lost row or a shifted pixel changes the bytes.
template <typename Buffer>
Buffer* fixture() {
    Buffer* buffer = static_cast<Buffer*>(std::calloc(1, sizeof(Buffer)));
    unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; i < sizeof(Buffer); i += 7) {
        bytes[i] = static_cast<unsigned char>(i * 31 / 7 + 1);
    }
    bytes[0] = 0x10;  // first pixel's blue
    bytes[sizeof(Buffer) - 1] = 0xEE;
    return buffer;
}

void started_display(bool refuse_32) {
    capture_reset();
    if (refuse_32) {
        setenv("ASHFLY_REFUSE_32BPP", "1", 1);
    }
    capture_set_frame_sink(keep_frame, nullptr);
    CHECK(!init_display(nullptr));
    CaptureCounts counts = capture_counts();
    CHECK(window_is_alive(saver_window));
    CHECK(window_style(saver_window) == static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
    CHECK(counts.created == 1);
    CHECK(counts.surfaces_created == 1);
    CHECK(counts.cursor_display_count == -1);
    CHECK(counts.locks == 1 && counts.unlocks == 1);
    CHECK(counts.presents == 0);  // the start-up's lock is a probe, not a frame
    if (refuse_32) {
        CHECK(counts.mode_sets == 2);
        CHECK(counts.bits_per_pixel == 24);
        CHECK(Settings.pixel_format == PIXEL_24);
    } else {
        CHECK(counts.mode_sets == 1);
        CHECK(counts.bits_per_pixel == 32);
        CHECK(Settings.pixel_format == PIXEL_32);
    }
}

void run_32_bit_display() {
    started_display(false);
    BackBuffer32* frame = fixture<BackBuffer32>();
    wait_vertical_blank();
    present_32(frame);
    CHECK(capture_counts().waits == 1);
    CHECK(capture_counts().presents == 1);
    CHECK(last_bits == 32);
    CHECK(last_frame.size() == sizeof(BackBuffer32));
    CHECK(last_frame.size() == sizeof(BackBuffer32) &&
          std::memcmp(last_frame.data(), frame, sizeof(BackBuffer32)) == 0);
    // The surface shows the back buffer where it lies, with nothing copied.
    CHECK(last_frame_at == reinterpret_cast<const unsigned char*>(frame));

    // A 24-bit buffer presented in the 32-bit mode (both format bits set)
    // has rows of another pitch: it is copied into the frame memory, at
    // the start, as the frame memory's own rows.
    BackBuffer24* narrow = fixture<BackBuffer24>();
    present_24(narrow);
    CHECK(last_bits == 32);
    CHECK(last_frame_at != reinterpret_cast<const unsigned char*>(narrow));
    CHECK(last_frame.size() == sizeof(BackBuffer32) &&
          std::memcmp(last_frame.data(), narrow, sizeof(BackBuffer24)) == 0);
    std::free(narrow);

    // A lock that fails skips the frame: nothing is copied or unlocked.
    capture_fail(CAPTURE_FAIL_LOCK);
    int unlocks = capture_counts().unlocks;
    present_32(frame);
    CHECK(capture_counts().presents == 2);
    CHECK(capture_counts().unlocks == unlocks);

    release_display();
    CHECK(capture_counts().surfaces_released == 1);
    CHECK(capture_counts().direct_draw_released == 1);
    CHECK(window_is_alive(saver_window));  // the window goes with the process
    release_display();                     // nothing left to give back twice
    CHECK(capture_counts().surfaces_released == 1);
    CHECK(capture_counts().direct_draw_released == 1);
    std::free(frame);
    finish();
}

void run_24_bit_display() {
    started_display(true);
    BackBuffer24* frame = fixture<BackBuffer24>();
    present_24(frame);
    CHECK(last_bits == 24);
    CHECK(last_frame.size() == sizeof(BackBuffer24) &&
          std::memcmp(last_frame.data(), frame, sizeof(BackBuffer24)) == 0);
    CHECK(last_frame_at == reinterpret_cast<const unsigned char*>(frame));
    release_display();
    CHECK(capture_counts().surfaces_released == 1 && capture_counts().direct_draw_released == 1);
    std::free(frame);
    finish();
}

struct FailureCase {
    CaptureFailure failure;
    int mode_sets;
    int cursor_display_count;  // -1: hidden by then
    int surfaces;              // made, and given back by release_display
    int direct_draws;          // likewise
};

void run_failed_start(FailureCase c) {
    capture_reset();
    capture_fail(c.failure);
    CHECK(init_display(nullptr));
    CHECK(window_is_alive(saver_window));
    CaptureCounts counts = capture_counts();
    CHECK(counts.mode_sets == c.mode_sets);
    CHECK(counts.cursor_display_count == c.cursor_display_count);
    CHECK(counts.surfaces_created == c.surfaces);
    CHECK(counts.created == c.direct_draws);
    CHECK(counts.presents == 0);
    release_display();
    counts = capture_counts();
    CHECK(counts.surfaces_released == c.surfaces);
    CHECK(counts.direct_draw_released == c.direct_draws);
    finish();
}

LRESULT CALLBACK other_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Someone else holds the class name: no window, and no DirectDraw either.
void run_with_class_taken() {
    capture_reset();
    WNDCLASSA taken = {};
    taken.lpfnWndProc = other_proc;
    taken.lpszClassName = "main";
    CHECK(RegisterClassA(&taken) != 0);
    CHECK(init_display(nullptr));
    CHECK(saver_window == nullptr);
    CHECK(capture_counts().created == 0);
    release_display();
    finish();
}

}  // namespace

TEST(Display, StartsAt32BitsAndPresentsWholeFrames) {
    EXPECT_EXIT(run_32_bit_display(), ::testing::ExitedWithCode(0), "");
}

TEST(Display, FallsBackTo24BitsWhen32AreRefused) {
    EXPECT_EXIT(run_24_bit_display(), ::testing::ExitedWithCode(0), "");
}

TEST(Display, FailedStartGivesBackWhatWasMade) {
    const FailureCase cases[] = {
        {CAPTURE_FAIL_CREATE, 0, 0, 0, 0},     {CAPTURE_FAIL_COOPERATIVE_LEVEL, 0, 0, 0, 1},
        {CAPTURE_FAIL_EVERY_MODE, 2, 0, 0, 1}, {CAPTURE_FAIL_CREATE_SURFACE, 1, -1, 0, 1},
        {CAPTURE_FAIL_LOCK, 1, -1, 1, 1},
    };
    for (const FailureCase& c : cases) {
        EXPECT_EXIT(run_failed_start(c), ::testing::ExitedWithCode(0), "") << "failure " << c.failure;
    }
}

TEST(Display, NoWindowWhenTheClassCannotBeRegistered) {
    EXPECT_EXIT(run_with_class_taken(), ::testing::ExitedWithCode(0), "");
}

TEST(CreateWindow, FillsTheWholeClassRecord) {
    static int marker;
    WNDCLASSA record;
    std::memset(&record, 0xAB, sizeof record);
    HICON icon = LoadIconA(nullptr, IDI_WINLOGO);
    HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const UINT class_style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    HWND window = create_window(&record, "create_window_test", "title", nullptr, 0, 0, class_style, brush, cursor, icon,
                                WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, other_proc, &marker);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(record.style, class_style);
    EXPECT_EQ(record.lpfnWndProc, other_proc);
    EXPECT_EQ(record.cbClsExtra, 0);
    EXPECT_EQ(record.cbWndExtra, 0);
    EXPECT_EQ(record.hInstance, nullptr);
    EXPECT_EQ(record.hIcon, icon);
    EXPECT_EQ(record.hCursor, cursor);
    EXPECT_EQ(record.hbrBackground, brush);
    EXPECT_EQ(record.lpszMenuName, nullptr);
    EXPECT_STREQ(record.lpszClassName, "create_window_test");
    EXPECT_EQ(window_style(window), static_cast<DWORD>(WS_POPUP));

    // The same class again: registration fails and nothing is created.
    EXPECT_EQ(create_window(&record, "create_window_test", "title", nullptr, 0, 0, 0, brush, cursor, icon, WS_POPUP, 0,
                            0, 10, 10, nullptr, nullptr, nullptr, other_proc, nullptr),
              nullptr);
    DestroyWindow(window);
}
