// The capturing screen as the display start-up and the presents use it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/null_screen/null_screen.h"
#include "platform/win32.h"

namespace {

// Drives the capturing screen through the DirectDraw calls of a display start-up and checks what
// it returns, counts and prints. Typically a test fills a Display through start_mode, creates a
// surface, then locks and unlocks it, and a sink callback copies the presented frame into a
// SinkLog for comparison. The counts, the requested failure and the poll limit are kept by the
// screen across calls, and ASHFLY_REFUSE_32BPP belongs to the whole process, so the fixture clears
// them around each test. Tests that run several cases reset again between them where the counts
// must start from zero.
constexpr DWORD SAVER_COOPERATIVE_LEVEL = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX;

struct SinkLog {
    int calls = 0;
    int bits_per_pixel = 0;
    std::vector<unsigned char> last;
};

// The user pointer must be the SinkLog given to capture_set_frame_sink. The bytes are copied, so a
// test can compare them after the call without relying on the frame memory, which the next present
// overwrites.
void record_frame(const unsigned char* frame, std::size_t size, int bits_per_pixel, void* user) {
    SinkLog* log = static_cast<SinkLog*>(user);
    ++log->calls;
    log->bits_per_pixel = bits_per_pixel;
    log->last.assign(frame, frame + size);
}

// The class is registered once per process, because Win32 refuses a second registration of the
// same name. The flag is set only on success, so a failed registration is tried again by the next
// call.
HWND make_window() {
    static bool registered = false;
    static WNDCLASSA record = {};
    if (!registered) {
        record.lpfnWndProc = DefWindowProcA;
        record.lpszClassName = "capture_test";
        registered = RegisterClassA(&record) != 0;
        EXPECT_TRUE(registered);
    }
    return CreateWindowExA(0, "capture_test", "capture", WS_POPUP | WS_VISIBLE, 0, 0, 512, 384, nullptr, nullptr,
                           nullptr, nullptr);
}

DDSURFACEDESC primary_description() {
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    // A literal, so it stays 108 whatever sizeof desc comes to with the build's pointer width.
    desc.dwSize = 108;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    return desc;
}

// The display start-up up to the mode; the objects are the test's to release.
struct Display {
    HWND window = nullptr;
    IDirectDraw* direct_draw = nullptr;
    IDirectDrawSurface* surface = nullptr;
    // Serves both ways: CreateSurface reads the request from it, and each Lock fills in the
    // memory, pitch and pixel format.
    DDSURFACEDESC desc = primary_description();

    // Releases in the reverse order of creation and skips what is null, so a start-up that stopped
    // halfway is cleaned up too. A test that releases a member itself must set it to null, or it
    // would be released twice.
    ~Display() {
        if (surface) {
            surface->Release();
        }
        if (direct_draw) {
            direct_draw->Release();
        }
        if (window) {
            DestroyWindow(window);
        }
    }
};

// Returns the first failing result and leaves what was already made in display, whose destructor
// frees it. The window check is an EXPECT because gtest's ASSERT macros need a function that
// returns void.
HRESULT start_mode(Display& display, DWORD bits) {
    display.window = make_window();
    EXPECT_NE(display.window, nullptr);
    HRESULT result = DirectDrawCreate(nullptr, &display.direct_draw, nullptr);
    if (result != DD_OK) {
        return result;
    }
    result = display.direct_draw->SetCooperativeLevel(display.window, SAVER_COOPERATIVE_LEVEL);
    if (result != DD_OK) {
        return result;
    }
    return display.direct_draw->SetDisplayMode(512, 384, bits);
}

class CaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        capture_reset();
        unsetenv("ASHFLY_REFUSE_32BPP");
        // The reset above must come first: with a poll limit left over, each poll would yield
        // WM_QUIT and this loop would not end. The polls made here are counted themselves, hence
        // the second reset after the loop.
        MSG drain;
        while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
        }
        capture_reset();
    }
    void TearDown() override {
        capture_reset();
        unsetenv("ASHFLY_REFUSE_32BPP");
    }
};

// A frame whose bytes differ by position and channel, so a lost row or a
// swapped channel shows.
std::vector<unsigned char> patterned_frame(std::size_t size) {
    std::vector<unsigned char> frame(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The second term tells rows apart, since 7 times a row's length is a multiple of 256 at
        // either depth. With 1536-byte rows, byte 1 is 7, while byte 1536 is (10752 + 1) & 0xFF =
        // 1 where byte 0 is 0.
        frame[i] = static_cast<unsigned char>((i * 7 + i / 1536) & 0xFF);
    }
    return frame;
}

TEST_F(CaptureTest, PresentsHandTheWholeFlatFrameToTheSinkAfterTheProbe) {
    struct Case {
        DWORD bits;
        LONG pitch;
        std::size_t size;
    };
    // The pitch is 512 pixels of 4 or 3 bytes, and the size is 384 such rows: 2048 * 384 = 786432
    // and 1536 * 384 = 589824.
    for (Case c : {Case{32, 2048, 786432}, Case{24, 1536, 589824}}) {
        SCOPED_TRACE(c.bits);
        capture_reset();
        // Declared before display, so it is destroyed after it and the sink's pointer stays valid
        // while the surface is released.
        SinkLog log;
        capture_set_frame_sink(record_frame, &log);
        Display display;
        ASSERT_EQ(start_mode(display, c.bits), DD_OK);
        ASSERT_EQ(display.direct_draw->CreateSurface(&display.desc, &display.surface, nullptr), DD_OK);

        // The start-up's probe: frame memory found, nothing presented.
        ASSERT_EQ(display.surface->Lock(nullptr, &display.desc, DDLOCK_WAIT, nullptr), DD_OK);
        void* memory = display.desc.lpSurface;
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(display.desc.lPitch, c.pitch);
        EXPECT_EQ(display.desc.dwWidth, 512u);
        EXPECT_EQ(display.desc.dwHeight, 384u);
        EXPECT_EQ(display.desc.ddpfPixelFormat.dwRGBBitCount, c.bits);
        EXPECT_EQ(display.desc.ddpfPixelFormat.dwRBitMask, 0xFF0000u);
        EXPECT_EQ(display.desc.ddpfPixelFormat.dwBBitMask, 0x0000FFu);
        display.surface->Unlock(memory);
        EXPECT_EQ(log.calls, 0);

        std::vector<unsigned char> frame = patterned_frame(c.size);
        for (int present = 1; present <= 2; ++present) {
            EXPECT_EQ(display.direct_draw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
            ASSERT_EQ(display.surface->Lock(nullptr, &display.desc, DDLOCK_WAIT, nullptr), DD_OK);
            EXPECT_EQ(display.desc.lpSurface, memory) << "the frame memory is made once";
            // Makes the second frame differ from the first, so a sink handed the earlier frame
            // again would fail the comparison.
            frame[0] = static_cast<unsigned char>(present);
            std::memcpy(display.desc.lpSurface, frame.data(), frame.size());
            EXPECT_EQ(display.surface->Unlock(display.desc.lpSurface), DD_OK);
            EXPECT_EQ(log.calls, present);
            EXPECT_EQ(log.bits_per_pixel, static_cast<int>(c.bits));
            EXPECT_TRUE(log.last == frame);
        }

        CaptureCounts counts = capture_counts();
        EXPECT_EQ(counts.created, 1);
        EXPECT_EQ(counts.surfaces_created, 1);
        EXPECT_EQ(counts.bits_per_pixel, static_cast<int>(c.bits));
        // One lock for the probe and one for each of the two presents; the probe's unlock is
        // counted as an unlock but not as a present.
        EXPECT_EQ(counts.locks, 3);
        EXPECT_EQ(counts.unlocks, 3);
        EXPECT_EQ(counts.presents, 2);
        EXPECT_EQ(counts.waits, 2);
    }
}

TEST_F(CaptureTest, OffersOnly512By384At32And24BitsAndSaysWhyOthersFail) {
    struct Case {
        DWORD width, height, bits;
        const char* refuse_32;
        CaptureFailure failure;
        bool accepted;
        bool reported;  // a line on stderr
    };
    // A refused 32-bit mode at the right size stays silent because the caller can still try 24
    // bits. A refused 24-bit mode leaves nothing to try and is reported, as is a wrong size or
    // depth. The value "0" counts as no refusal.
    const Case cases[] = {
        {512, 384, 32, nullptr, CAPTURE_FAIL_NOTHING, true, false},
        {512, 384, 24, nullptr, CAPTURE_FAIL_NOTHING, true, false},
        {512, 384, 32, "1", CAPTURE_FAIL_NOTHING, false, false},  // the cue to fall back, not an error
        {512, 384, 24, "1", CAPTURE_FAIL_NOTHING, true, false},
        {512, 384, 32, "0", CAPTURE_FAIL_NOTHING, true, false},
        {512, 384, 32, nullptr, CAPTURE_FAIL_EVERY_MODE, false, false},
        {512, 384, 24, nullptr, CAPTURE_FAIL_EVERY_MODE, false, true},
        {640, 480, 32, nullptr, CAPTURE_FAIL_NOTHING, false, true},
        {512, 384, 16, nullptr, CAPTURE_FAIL_NOTHING, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits) +
                     " refuse_32=" + (c.refuse_32 ? c.refuse_32 : "unset"));
        capture_reset();
        if (c.refuse_32) {
            setenv("ASHFLY_REFUSE_32BPP", c.refuse_32, 1);
        } else {
            // The variable outlives a row of the table, so a row without a value must remove what
            // an earlier one set.
            unsetenv("ASHFLY_REFUSE_32BPP");
        }
        // Comes after capture_reset, which would otherwise clear the requested failure.
        capture_fail(c.failure);
        Display display;
        display.window = make_window();
        ASSERT_EQ(DirectDrawCreate(nullptr, &display.direct_draw, nullptr), DD_OK);
        ASSERT_EQ(display.direct_draw->SetCooperativeLevel(display.window, SAVER_COOPERATIVE_LEVEL), DD_OK);
        testing::internal::CaptureStderr();
        HRESULT result = display.direct_draw->SetDisplayMode(c.width, c.height, c.bits);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result == DD_OK, c.accepted);
        if (c.reported) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(said.rfind("ashfly: cannot start the display: ", 0), 0u) << said;
            // The first newline must be the last character, so exactly one line was printed. An
            // empty string would pass here, as both sides become npos, but the prefix test above
            // rejects it.
            EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(capture_counts().bits_per_pixel, c.accepted ? static_cast<int>(c.bits) : 0);
    }
}

// The variable is set after one successful 32-bit call, so the refusal shows that it is read at
// each SetDisplayMode and not remembered. The refused call is counted as well: one in start_mode
// and two here make three.
TEST_F(CaptureTest, RefusesThe32BitModeWhenTheEnvironmentSaysSoAtThatCall) {
    Display display;
    ASSERT_EQ(start_mode(display, 32), DD_OK);
    setenv("ASHFLY_REFUSE_32BPP", "1", 1);
    EXPECT_NE(display.direct_draw->SetDisplayMode(512, 384, 32), DD_OK);
    EXPECT_EQ(display.direct_draw->SetDisplayMode(512, 384, 24), DD_OK);
    EXPECT_EQ(capture_counts().mode_sets, 3);
}

TEST_F(CaptureTest, EachStartUpStepFailsWhenToldToWithOneLineOnStderr) {
    {
        capture_fail(CAPTURE_FAIL_CREATE);
        // A non-null marker that is never dereferenced: only a failing call that writes null to
        // its output can satisfy the check below.
        IDirectDraw* direct_draw = reinterpret_cast<IDirectDraw*>(1);
        testing::internal::CaptureStderr();
        EXPECT_NE(DirectDrawCreate(nullptr, &direct_draw, nullptr), DD_OK);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(direct_draw, nullptr);
        EXPECT_EQ(capture_counts().created, 0);
    }
    {
        capture_reset();
        capture_fail(CAPTURE_FAIL_COOPERATIVE_LEVEL);
        Display display;
        testing::internal::CaptureStderr();
        EXPECT_NE(start_mode(display, 32), DD_OK);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    }
    {
        capture_reset();
        capture_fail(CAPTURE_FAIL_CREATE_SURFACE);
        Display display;
        ASSERT_EQ(start_mode(display, 32), DD_OK);
        // The same marker for the surface. The failing call must replace it with null, since
        // Display's destructor releases any surface that is not null.
        display.surface = reinterpret_cast<IDirectDrawSurface*>(1);
        testing::internal::CaptureStderr();
        EXPECT_NE(display.direct_draw->CreateSurface(&display.desc, &display.surface, nullptr), DD_OK);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(display.surface, nullptr);
        EXPECT_EQ(capture_counts().surfaces_created, 0);
    }
    {
        capture_reset();
        capture_fail(CAPTURE_FAIL_LOCK);
        SinkLog log;
        capture_set_frame_sink(record_frame, &log);
        Display display;
        ASSERT_EQ(start_mode(display, 32), DD_OK);
        ASSERT_EQ(display.direct_draw->CreateSurface(&display.desc, &display.surface, nullptr), DD_OK);
        testing::internal::CaptureStderr();
        EXPECT_NE(display.surface->Lock(nullptr, &display.desc, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        // A present whose lock fails hands over nothing, and says nothing more.
        testing::internal::CaptureStderr();
        display.surface->Unlock(nullptr);
        // The requested failure lasts beyond the first lock, but its message is printed only once,
        // so the second capture stays empty. The unlocks, even two in a row, must not reach the
        // sink.
        EXPECT_NE(display.surface->Lock(nullptr, &display.desc, DDLOCK_WAIT, nullptr), DD_OK);
        display.surface->Unlock(nullptr);
        display.surface->Unlock(nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(log.calls, 0);
        EXPECT_EQ(capture_counts().presents, 0);
    }
}

TEST_F(CaptureTest, ExclusiveModeNeedsALiveWindow) {
    IDirectDraw* direct_draw = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &direct_draw, nullptr), DD_OK);
    HWND window = make_window();
    // Leaves a handle that is not null but no longer names a window, so the screen has to check
    // more than null.
    ASSERT_EQ(DestroyWindow(window), TRUE);
    testing::internal::CaptureStderr();
    EXPECT_NE(direct_draw->SetCooperativeLevel(nullptr, SAVER_COOPERATIVE_LEVEL), DD_OK);
    EXPECT_NE(direct_draw->SetCooperativeLevel(window, SAVER_COOPERATIVE_LEVEL), DD_OK);
    testing::internal::GetCapturedStderr();
    direct_draw->Release();
}

TEST_F(CaptureTest, ReleasingGivesBackSurfaceAndObjectAndAllowsANewStart) {
    // There is no reset between the runs, so the release counts add up and equal the run number.
    for (int run = 1; run <= 2; ++run) {
        Display display;
        ASSERT_EQ(start_mode(display, 32), DD_OK);
        ASSERT_EQ(display.direct_draw->CreateSurface(&display.desc, &display.surface, nullptr), DD_OK);
        // Release returns the references left, so 0 means the object is really gone. The pointer
        // is then cleared to keep the destructor from releasing it again.
        EXPECT_EQ(display.surface->Release(), 0u);
        display.surface = nullptr;
        EXPECT_EQ(display.direct_draw->Release(), 0u);
        display.direct_draw = nullptr;
        CaptureCounts counts = capture_counts();
        EXPECT_EQ(counts.surfaces_released, run);
        EXPECT_EQ(counts.direct_draw_released, run);
    }
}

TEST_F(CaptureTest, TheGivenPollAndEveryOneAfterItTakesTheQuitMessage) {
    // Polls are counted from 1: with a limit of 3, the first two find nothing and the third and
    // fourth both get WM_QUIT, although PM_REMOVE would take an ordinary message off the queue.
    capture_end_after_polls(3);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    for (int poll = 3; poll <= 4; ++poll) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << poll;
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
        EXPECT_EQ(msg.wParam, 0u);
    }
    EXPECT_EQ(capture_counts().polls, 4);

    // Lifts the limit as well as the counts; otherwise the first poll below would still get
    // WM_QUIT.
    capture_reset();
    for (int poll = 1; poll <= 50; ++poll) {
        ASSERT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "no limit set, poll " << poll;
    }
}

}  // namespace
