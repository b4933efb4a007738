/*
 * Gives each display its own lock file and takes that lock. session_display_key reduces the
 * environment to one spelling per display, watch_lock_path hashes that key into a file name, and
 * take_watch_lock opens and locks the file without waiting. Two watches exclude each other only if
 * both arrive at the same path, so a change to the key or the hash lets watches from before and
 * after it run side by side.
 */
#include "session_key.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

bool is_set(const char* value) {
    return value != nullptr && *value != '\0';
}

// Sixteen digits with leading zeros, plus the terminating null, fill the 17 characters.
std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// FNV-1a: the key, of any length and any characters, as a file name.
std::uint64_t key_hash(const std::string& key) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : key) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string session_display_key(const char* wayland_display, const char* runtime_dir, const char* display) {
    if (is_set(wayland_display)) {
        // An absolute WAYLAND_DISPLAY is the socket's path already. Otherwise wayland-0 under
        // /run/user/1000 becomes "wayland:/run/user/1000/wayland-0".
        if (wayland_display[0] == '/' || !is_set(runtime_dir)) {
            return std::string("wayland:") + wayland_display;
        }
        return std::string("wayland:") + runtime_dir + "/" + wayland_display;
    }
    if (!is_set(display)) {
        return "";
    }
    std::string name = display;
    // The last colon is the one before the display number, as the host part may hold colons
    // itself.
    std::string::size_type colon = name.rfind(':');
    if (colon == std::string::npos) {
        return "x11:" + name;
    }
    std::string host = name.substr(0, colon);
    std::string number = name.substr(colon + 1);
    // Drops the screen number: "unix:0.1" gives host "unix" and number "0", and so "x11::0", the
    // same as ":0".
    number = number.substr(0, number.find('.'));
    if (host == "unix") {
        host.clear();
    }
    return "x11:" + host + ":" + number;
}

std::string watch_lock_path(const std::string& key, const char* runtime_dir, unsigned uid) {
    std::string name = "/ashfly-idle-" + hex(key_hash(key)) + ".lock";
    // A relative runtime directory is passed over, since the path would then depend on where each
    // watch was started.
    if (is_set(runtime_dir) && runtime_dir[0] == '/') {
        return runtime_dir + name;
    }
    return "/tmp/ashfly-idle-" + std::to_string(uid) + name;
}

WatchLock take_watch_lock(const std::string& path, std::string* error) {
    std::string directory = path.substr(0, path.rfind('/'));
    // The directory under /tmp is the user's own and nobody else's, or unused.
    if (directory == "/tmp/ashfly-idle-" + std::to_string(getuid())) {
        struct stat status;
        // A directory left by an earlier watch is fine here; the test below decides whether it can
        // be used.
        if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot make " + directory + ": " + std::strerror(errno);
            return WATCH_LOCK_FAILED;
        }
        // lstat does not follow a symbolic link, so a link planted under this name fails the
        // directory test.
        if (lstat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid() ||
            (status.st_mode & 077) != 0) {
            *error = directory + " is not a private directory of this user's";
            return WATCH_LOCK_FAILED;
        }
    }
    // O_CLOEXEC matters for the lock: a flock lasts while any copy of its descriptor is open, so a
    // locker that inherited one would keep it past the watch's end.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return WATCH_LOCK_FAILED;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
        int failure = errno;
        close(fd);
        if (failure == EWOULDBLOCK) {
            return WATCH_LOCK_TAKEN;
        }
        *error = "cannot lock " + path + ": " + std::strerror(failure);
        return WATCH_LOCK_FAILED;
    }
    // The descriptor is left open on purpose and not handed back; the kernel drops the lock when
    // the process ends. The file itself stays behind and is locked again next time.
    return WATCH_LOCK_HELD;
}
