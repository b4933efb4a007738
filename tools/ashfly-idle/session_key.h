// One watch per session: a lock on a file named for the session's display,
// held for the watch's life. A second watch of the same session finds it
// taken.
#pragma once

#include <string>

// The session's name for the lock: its Wayland socket (WAYLAND_DISPLAY,
// under XDG_RUNTIME_DIR unless it is a path), else its X display (DISPLAY
// without a screen number, "unix:0" and ":0" alike); empty when it has
// neither.
std::string session_display_key(const char* wayland_display, const char* runtime_dir, const char* display);

// The lock file for that key: in XDG_RUNTIME_DIR, else in a directory of the
// user's own under /tmp.
std::string watch_lock_path(const std::string& key, const char* runtime_dir, unsigned uid);

enum WatchLock { WATCH_LOCK_HELD, WATCH_LOCK_TAKEN, WATCH_LOCK_FAILED };

// Takes the lock (the descriptor stays open, and out of any child, for the
// watch's life); WATCH_LOCK_FAILED with the reason in *error.
WatchLock take_watch_lock(const std::string& path, std::string* error);
