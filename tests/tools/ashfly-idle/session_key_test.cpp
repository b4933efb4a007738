// One watch per session: the session's name for the lock, and the lock.
#include <gtest/gtest.h>

#include <string>

#include "../../support/scratch_directory.h"
#include "session_key.h"

namespace {

// Checks how a session is turned into a key, how the key becomes a lock file path, and that the
// lock shuts out a second taker. A non-empty Wayland name wins over the X display, and a relative
// one is joined to the runtime directory. An X display loses its screen number and a "unix" host,
// so spellings of one display share a key, and with no display the key is empty.
TEST(SessionKey, NamesTheDisplayTheSessionIsOn) {
    struct Case {
        const char *wayland, *runtime, *display;
        std::string key;
    } cases[] = {
        {"wayland-1", "/run/user/7", ":0", "wayland:/run/user/7/wayland-1"},
        {"/tmp/socket", "/run/user/7", nullptr, "wayland:/tmp/socket"},
        {"", "/run/user/7", ":0", "x11::0"},
        {nullptr, nullptr, ":0.0", "x11::0"},
        {nullptr, nullptr, "unix:0", "x11::0"},
        {nullptr, nullptr, "localhost:10.0", "x11:localhost:10"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Streaming a null char pointer is undefined, so a dash is printed for a name that is not
        // set.
        EXPECT_EQ(session_display_key(c.wayland, c.runtime, c.display), c.key)
            << (c.wayland ? c.wayland : "-") << " " << (c.display ? c.display : "-");
    }
    EXPECT_EQ(watch_lock_path("x11::0", "/run/user/7", 7).compare(0, 24, "/run/user/7/ashfly-idle-"), 0);
    // Without a runtime directory the path moves under /tmp, into a subdirectory that carries the
    // number given as the third argument.
    EXPECT_EQ(watch_lock_path("x11::0", nullptr, 7).compare(0, 26, "/tmp/ashfly-idle-7/ashfly-"), 0);
    EXPECT_NE(watch_lock_path("x11::0", "/r", 7), watch_lock_path("x11::1", "/r", 7));
}

TEST(SessionKey, ASecondWatchFindsTheLockTaken) {
    ScratchDirectory scratch{"session-key"};
    ASSERT_FALSE(scratch.path.empty());
    std::string path = watch_lock_path("x11::5", scratch.path.c_str(), 0);
    std::string error;
    EXPECT_EQ(take_watch_lock(path, &error), WATCH_LOCK_HELD) << error;
    // Both calls come from one process, so the lock must conflict between two opens of the same
    // file and not just between processes.
    EXPECT_EQ(take_watch_lock(path, &error), WATCH_LOCK_TAKEN);
    EXPECT_EQ(take_watch_lock(scratch.path + "/missing/lock", &error), WATCH_LOCK_FAILED);
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
