/*
 * Works out the socket path from the environment and words the first obstacle met, checking the
 * name, then the directory, then the joined length.
 */
#include "platform/wayland_socket/socket_path.h"

#include <sys/un.h>

#include <cstdio>
#include <cstdlib>
#include <string>

const char* wayland_display_name() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // Only an unset variable gets the default; an empty one comes back empty, for the refusal
    // below to catch.
    return name != nullptr ? name : "wayland-0";
}

bool wayland_socket_path_refused(char* refusal, std::size_t size) {
    if (std::getenv("WAYLAND_SOCKET") != nullptr) {
        return false;
    }
    const char* name = wayland_display_name();
    if (name[0] == '\0') {
        std::snprintf(refusal, size, "WAYLAND_DISPLAY is empty: it names no Wayland socket");
        return true;
    }
    std::string path = name;
    // An absolute name needs no runtime directory; otherwise /run/user/1000 and wayland-0 join as
    // /run/user/1000/wayland-0.
    if (name[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || runtime[0] == '\0') {
            std::snprintf(refusal, size, "XDG_RUNTIME_DIR is not set, so the Wayland socket %s cannot be found", name);
            return true;
        }
        if (runtime[0] != '/') {
            std::snprintf(refusal, size,
                          "XDG_RUNTIME_DIR (%s) is not an absolute path, so the Wayland socket %s cannot be found",
                          runtime, name);
            return true;
        }
        path = std::string(runtime) + "/" + name;
    }
    // The terminating NUL needs a byte too, hence >=: with Linux's 108-byte sun_path, 107
    // characters pass and 108 are refused.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        std::snprintf(refusal, size,
                      "the Wayland socket's path (XDG_RUNTIME_DIR and WAYLAND_DISPLAY) is %zu bytes long, more than "
                      "the %zu a socket's path may have",
                      path.size(), sizeof(sockaddr_un{}.sun_path) - 1);
        return true;
    }
    return false;
}
