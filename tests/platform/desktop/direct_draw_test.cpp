// The desktop screens' one DirectDraw object, its surface and the pump, over
// two fake screens: what the object refuses and says, which of its calls
// reach the screen's table, and the pump's loop and close requests.
#include "platform/desktop/direct_draw.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_screens.h"
#include "platform/backend.h"

FakeScreen fake_x11;
FakeScreen fake_wayland;
bool fake_wayland_offered = true;
int fake_wayland_signal = 0;

const char* wayland_screen_refusal() {
    if (fake_wayland_signal != 0) {
        std::raise(fake_wayland_signal);
        return "the Wayland compositor on wayland-1 does not answer";
    }
    return fake_wayland_offered ? nullptr : "the Wayland compositor on wayland-1 offers no wl_shm";
}

namespace {

template <FakeScreen& fake>
bool fake_connect() {
    ++fake.connects;
    if (fake.signal_at_connect != 0) {
        std::raise(fake.signal_at_connect);
    }
    return fake.connect_fails;
}
template <FakeScreen& fake>
bool fake_open() {
    ++fake.opens;
    if (fake.signal_at_open != 0) {
        std::raise(fake.signal_at_open);
    }
    return fake.open_fails;
}
template <FakeScreen& fake>
bool fake_set_depth(int bits_per_pixel) {
    fake.depths.push_back(bits_per_pixel);
    return bits_per_pixel == fake.depth_refused;
}
template <FakeScreen& fake>
bool fake_present(const FrameMemory& frame) {
    fake.presented_depths.push_back(frame.bits_per_pixel);
    fake.last_frame_start.assign(frame.pixels, frame.pixels + 4);
    fake.last_frame_at = frame.pixels;
    return fake.presents_nothing;
}
const char* fake_renderer_name() {
    return "fake";
}
template <FakeScreen& fake>
void fake_wait_for_refresh() {
    ++fake.waits;
}
template <FakeScreen& fake>
void fake_pump(bool wait) {
    ++fake.pumps;
    fake.waiting_pumps += wait ? 1 : 0;
    if (fake.pumps == fake.post_at_pump) {
        post_saver_input(InputMessage{WM_KEYDOWN, 'A', 1});
    }
}
template <FakeScreen& fake>
void fake_cursor_changed(int display_count) {
    fake.cursor_counts.push_back(display_count);
}
template <FakeScreen& fake>
void fake_window_destroyed() {
    ++fake.windows_destroyed;
}
template <FakeScreen& fake>
void fake_disconnect() {
    ++fake.disconnects;
}

template <FakeScreen& fake>
constexpr DesktopScreen fake_table() {
    return DesktopScreen{fake_connect<fake>,   fake_open<fake>,           fake_set_depth<fake>,
                         fake_present<fake>,   fake_renderer_name,        fake_wait_for_refresh<fake>,
                         fake_pump<fake>,      fake_cursor_changed<fake>, fake_window_destroyed<fake>,
                         fake_disconnect<fake>};
}

}  // namespace

const DesktopScreen X11_SCREEN = fake_table<fake_x11>();
const DesktopScreen WAYLAND_SCREEN = fake_table<fake_wayland>();

void reset_fake_screens() {
    fake_x11 = FakeScreen{};
    fake_wayland = FakeScreen{};
    fake_wayland_offered = true;
    fake_wayland_signal = 0;
    for (const char* name : {"ASHFLY_SCREEN", "ASHFLY_TIMING", "ASHFLY_SDL_TIMING", "ASHFLY_REFUSE_32BPP",
                             "WAYLAND_DISPLAY", "XSCREENSAVER_WINDOW"}) {
        unsetenv(name);
    }
    setenv("DISPLAY", ":4093", 1);
}

namespace {

std::vector<UINT> heard;

LRESULT CALLBACK saver_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    heard.push_back(message);
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The primary surface's description, as the saver gives it.
DDSURFACEDESC primary_surface_desc() {
    DDSURFACEDESC desc = {};
    desc.dwSize = 108;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    return desc;
}

// A saver window and the object over the fake X screen, made by the choice
// as the saver makes it; everything is released at the end.
struct DesktopDirectDraw : ::testing::Test {
    HWND window = nullptr;
    LPDIRECTDRAW direct_draw = nullptr;

    void SetUp() override {
        reset_fake_screens();
        heard.clear();
        window = create_internal_window(nullptr, WS_POPUP, saver_proc);
        ASSERT_EQ(DirectDrawCreate(nullptr, &direct_draw, nullptr), DD_OK);
    }
    void TearDown() override {
        if (window_is_alive(window)) {
            DestroyWindow(window);
        }
        if (direct_draw != nullptr) {
            direct_draw->Release();
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Exclusive mode and a mode of that depth set.
    void set_mode(DWORD bits) {
        ASSERT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        ASSERT_EQ(direct_draw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, bits), DD_OK);
    }

    LPDIRECTDRAWSURFACE primary_surface() {
        DDSURFACEDESC desc = primary_surface_desc();
        LPDIRECTDRAWSURFACE surface = nullptr;
        EXPECT_EQ(direct_draw->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }
};

// Each refusal of the start-up's calls, and the one line it says (none for
// the 32-bit mode, the saver's cue to try 24).
TEST_F(DesktopDirectDraw, RefusesWhatTheStartUpGetsWrongAndSaysEachButThe32BitMode) {
    struct Case {
        const char* name;
        HRESULT (*call)(DesktopDirectDraw& test);
        HRESULT result;
        const char* said;
    };
    const Case cases[] = {
        {"a window that does not exist",
         [](DesktopDirectDraw& t) {
             return t.direct_draw->SetCooperativeLevel(reinterpret_cast<HWND>(0x4711),
                                                       DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
         },
         DDERR_INVALIDPARAMS, "exclusive full-screen mode refused: the saver window does not exist"},
        {"a shared mode",
         [](DesktopDirectDraw& t) { return t.direct_draw->SetCooperativeLevel(t.window, DDSCL_NORMAL); },
         DDERR_INVALIDPARAMS, "exclusive full-screen mode refused: only exclusive full-screen mode is offered"},
        {"a mode before exclusive mode",
         [](DesktopDirectDraw& t) { return t.direct_draw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 24); },
         DDERR_NOEXCLUSIVEMODE, "the display mode: needs exclusive full-screen mode first"},
        {"another size", [](DesktopDirectDraw& t) { return t.direct_draw->SetDisplayMode(640, 480, 32); },
         DDERR_UNSUPPORTEDMODE, "640 x 480 at 32 bits per pixel: not offered"},
        {"32 bits refused",
         [](DesktopDirectDraw& t) {
             setenv("ASHFLY_REFUSE_32BPP", "1", 1);
             return t.direct_draw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 32);
         },
         DDERR_UNSUPPORTEDMODE, nullptr},
        {"a surface before any mode",
         [](DesktopDirectDraw& t) {
             DDSURFACEDESC desc = primary_surface_desc();
             LPDIRECTDRAWSURFACE surface = nullptr;
             return t.direct_draw->CreateSurface(&desc, &surface, nullptr);
         },
         DDERR_INVALIDPARAMS, "no primary surface: only the primary surface of a set mode is offered"},
        {"a wait of another kind",
         [](DesktopDirectDraw& t) { return t.direct_draw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN + 1, nullptr); },
         DDERR_INVALIDPARAMS, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.call(*this), c.result);
        std::string said = testing::internal::GetCapturedStderr();
        unsetenv("ASHFLY_REFUSE_32BPP");
        EXPECT_EQ(said, c.said ? std::string("ashfly: cannot start the display: ") + c.said + "\n" : "");
    }
    EXPECT_EQ(fake_x11.opens, 0) << "nothing refused reaches the screen";
}

// The windows are made once a run: a 24-bit mode asked after a 32-bit one
// whose windows could not be made fails at once, without a second try and
// its second line.
TEST_F(DesktopDirectDraw, AFailedOpenStandsForEveryLaterModeSet) {
    fake_x11.open_fails = true;
    ASSERT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(direct_draw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 32), DDERR_GENERIC);
    EXPECT_EQ(direct_draw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 24), DDERR_GENERIC);
    EXPECT_EQ(fake_x11.opens, 1);
    EXPECT_TRUE(fake_x11.depths.empty());
}

// A depth the screen cannot show is refused alone: the windows stay open and
// the next depth is asked of the same windows.
TEST_F(DesktopDirectDraw, ARefusedDepthLeavesTheWindowsForTheNext) {
    fake_x11.depth_refused = 32;
    ASSERT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(direct_draw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 32), DDERR_GENERIC);
    EXPECT_EQ(direct_draw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 24), DD_OK);
    EXPECT_EQ(fake_x11.opens, 1);
    EXPECT_EQ(fake_x11.depths, (std::vector<int>{32, 24}));
}

// The start-up's probe is no frame; every later unlock hands the frame
// memory, as the saver wrote it, to the screen's present (or the saver's own
// frame, where its lock offered one); a refused unlock hands nothing. The
// waits reach the screen.
TEST_F(DesktopDirectDraw, EveryUnlockAfterTheProbeIsPresented) {
    set_mode(24);
    LPDIRECTDRAWSURFACE surface = primary_surface();
    ASSERT_NE(surface, nullptr);
    DDSURFACEDESC desc = {};
    desc.dwSize = 108;
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.lPitch, 1536);
    EXPECT_EQ(surface->Unlock(desc.lpSurface), DD_OK);
    EXPECT_TRUE(fake_x11.presented_depths.empty()) << "the probe is no frame";
    for (unsigned char mark : {static_cast<unsigned char>(0x41), static_cast<unsigned char>(0x42)}) {
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        std::memset(desc.lpSurface, mark, 4);
        EXPECT_EQ(direct_draw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
        EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
        EXPECT_EQ(fake_x11.last_frame_start, std::vector<unsigned char>(4, mark));
    }
    EXPECT_EQ(surface->Unlock(nullptr), DDERR_INVALIDPARAMS) << "not locked";
    EXPECT_EQ(fake_x11.presented_depths, (std::vector<int>{24, 24}));
    EXPECT_EQ(fake_x11.waits, 2);

    // A frame of the caller's own, offered to the lock, is shown from where
    // it lies.
    std::vector<unsigned char> own(1536 * 384, 0x43);
    desc.dwFlags = DDSD_LPSURFACE | DDSD_PITCH;
    desc.lPitch = 1536;
    desc.lpSurface = own.data();
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.lpSurface, own.data());
    EXPECT_EQ(surface->Unlock(desc.lpSurface), DD_OK);
    EXPECT_EQ(fake_x11.last_frame_at, own.data());
    EXPECT_EQ(fake_x11.last_frame_start, std::vector<unsigned char>(4, 0x43));
    surface->Release();
}

// The timing figures count the frames the screen showed: a present that
// showed nothing (no window to show in) starts no count.
TEST_F(DesktopDirectDraw, OnlyAFrameShownCountsForTheTimingFigures) {
    direct_draw->Release();
    setenv("ASHFLY_TIMING", "5", 1);
    ASSERT_EQ(DirectDrawCreate(nullptr, &direct_draw, nullptr), DD_OK);
    set_mode(32);
    LPDIRECTDRAWSURFACE surface = primary_surface();
    ASSERT_NE(surface, nullptr);
    DDSURFACEDESC desc = {};
    desc.dwSize = 108;
    for (bool shows_nothing : {true, true, true, false}) {
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        fake_x11.presents_nothing = shows_nothing;
        testing::internal::CaptureStderr();
        surface->Unlock(nullptr);
        std::string said = testing::internal::GetCapturedStderr();
        if (shows_nothing) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said.rfind("ashfly timing: renderer fake first_present_ms ", 0), 0u) << said;
        }
    }
    EXPECT_EQ(fake_x11.presented_depths.size(), 3u) << "the first unlock is the probe";
    surface->Release();
}

// The saver window's end reaches the screen at once, the release its
// disconnect; then the object may be made again, and only then.
TEST_F(DesktopDirectDraw, OneObjectAtATimeAndItsEndReachesTheScreen) {
    set_mode(32);
    LPDIRECTDRAW second = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(DirectDrawCreate(nullptr, &second, nullptr), DDERR_GENERIC);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ashfly: cannot start the display: DirectDraw: the display is already in use\n");
    EXPECT_EQ(second, nullptr);
    DestroyWindow(window);
    EXPECT_EQ(fake_x11.windows_destroyed, 1);
    EXPECT_EQ(direct_draw->Release(), 0u);
    direct_draw = nullptr;
    EXPECT_EQ(fake_x11.disconnects, 1);
    ASSERT_EQ(DirectDrawCreate(nullptr, &direct_draw, nullptr), DD_OK);
    EXPECT_EQ(fake_x11.connects, 2);
}

// The cursor's count set before the screen was chosen reaches it as it
// connects; later changes as they come.
TEST_F(DesktopDirectDraw, TheCursorCountReachesTheScreenChosenLater) {
    direct_draw->Release();
    direct_draw = nullptr;
    ShowCursor(FALSE);
    fake_x11.cursor_counts.clear();
    ASSERT_EQ(DirectDrawCreate(nullptr, &direct_draw, nullptr), DD_OK);
    ShowCursor(TRUE);
    EXPECT_EQ(fake_x11.cursor_counts, (std::vector<int>{-1, 0}));
}

// A waiting pump lasts until something is posted, however many looks at the
// screen's events that takes; a poll looks once.
TEST_F(DesktopDirectDraw, AWaitingPumpLastsUntilAMessageIsPosted) {
    set_mode(32);
    fake_x11.post_at_pump = 3;
    MSG msg = {};
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(fake_x11.waiting_pumps, 3);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(fake_x11.pumps, 4);
}

// SIGTERM, SIGINT and SIGHUP close the saver window as Alt+F4 does, within
// the poll that sees them; once the screen is released, a signal ends the
// process as it would have.
TEST_F(DesktopDirectDraw, ACloseSignalClosesTheSaverWindowInThePoll) {
    set_mode(32);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        if (!window_is_alive(window)) {
            window = create_internal_window(nullptr, WS_POPUP, saver_proc);
            ASSERT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        }
        heard.clear();
        std::raise(signal);
        MSG msg = {};
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), static_cast<UINT>(WM_CLOSE));
        EXPECT_FALSE(window_is_alive(window));
        EXPECT_EQ(fake_x11.pumps, 0) << "the signal's poll ends with the close";
    }
    direct_draw->Release();
    direct_draw = nullptr;
    EXPECT_EXIT(std::raise(SIGTERM), testing::KilledBySignal(SIGTERM), "");
}

// A close signal during the start: while the Wayland screen waits for its
// compositor's answer (with no X to fall back on, which would be said), in
// a screen's connect, between the connect and the first mode set, in the
// open. The start goes on to its end with nothing said, a screen that has
// shown nothing given back at once and never opened, and the first poll
// closes the saver window, as a signal in the run does.
TEST(DesktopStart, ACloseSignalDuringTheStartEndsItAtTheFirstPoll) {
    enum Where { COMPOSITOR_WAIT, CONNECT, BEFORE_OPEN, OPEN };
    struct Case {
        const char* name;
        Where where;
        int signal;
        int disconnects_at_start;  // of the X screen, before the release
        int opens;
    } cases[] = {
        {"the compositor's wait, SIGTERM", COMPOSITOR_WAIT, SIGTERM, 0, 0},
        {"the compositor's wait, SIGINT", COMPOSITOR_WAIT, SIGINT, 0, 0},
        {"the compositor's wait, SIGHUP", COMPOSITOR_WAIT, SIGHUP, 0, 0},
        {"the connect", CONNECT, SIGTERM, 1, 0},
        {"before the open", BEFORE_OPEN, SIGHUP, 1, 0},
        {"the open", OPEN, SIGINT, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_fake_screens();
        if (c.where == COMPOSITOR_WAIT) {
            setenv("WAYLAND_DISPLAY", "wayland-1", 1);
            unsetenv("DISPLAY");
            fake_wayland_signal = c.signal;
        }
        fake_x11.signal_at_connect = c.where == CONNECT ? c.signal : 0;
        fake_x11.signal_at_open = c.where == OPEN ? c.signal : 0;
        heard.clear();
        HWND window = create_internal_window(nullptr, WS_POPUP, saver_proc);
        LPDIRECTDRAW direct_draw = nullptr;
        testing::internal::CaptureStderr();
        ASSERT_EQ(DirectDrawCreate(nullptr, &direct_draw, nullptr), DD_OK);
        if (c.where == BEFORE_OPEN) {
            std::raise(c.signal);
        }
        EXPECT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        EXPECT_EQ(direct_draw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 32), DD_OK);
        ShowCursor(FALSE);
        DDSURFACEDESC desc = primary_surface_desc();
        LPDIRECTDRAWSURFACE surface = nullptr;
        ASSERT_EQ(direct_draw->CreateSurface(&desc, &surface, nullptr), DD_OK);
        for (int unlock = 0; unlock < 2; ++unlock) {
            ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
            EXPECT_EQ(surface->Unlock(desc.lpSurface), DD_OK);
        }
        EXPECT_EQ(direct_draw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(fake_x11.disconnects, c.disconnects_at_start);
        EXPECT_EQ(fake_x11.opens, c.opens);
        if (c.where != OPEN) {
            EXPECT_TRUE(fake_x11.presented_depths.empty()) << "nothing shown";
        }
        EXPECT_EQ(fake_wayland.connects, 0);
        MSG msg = {};
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), static_cast<UINT>(WM_CLOSE));
        EXPECT_FALSE(window_is_alive(window));
        surface->Release();
        direct_draw->Release();
        ShowCursor(TRUE);
        EXPECT_EQ(fake_x11.disconnects, c.where == COMPOSITOR_WAIT ? 0 : 1) << "given back once";
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    reset_fake_screens();
}

}  // namespace
