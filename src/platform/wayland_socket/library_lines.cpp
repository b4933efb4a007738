/*
 * Gives libwayland's client log a handler that overwrites one static buffer per message, so a
 * pointer returned earlier shows the newest text.
 */
#include "platform/wayland_socket/library_lines.h"

#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

char library_line[512];

void keep_library_line(const char* format, va_list arguments) {
    char line[sizeof library_line];
    std::vsnprintf(line, sizeof line, format, arguments);
    // Skips the seven characters of the prefix, then trims the end: "error: bad id\n" is kept as
    // "bad id".
    const char* start = std::strncmp(line, "error: ", 7) == 0 ? line + 7 : line;
    std::snprintf(library_line, sizeof library_line, "%s", start);
    std::size_t length = std::strlen(library_line);
    while (length > 0 && (library_line[length - 1] == '\n' || library_line[length - 1] == ' ')) {
        library_line[--length] = '\0';
    }
}

}  // namespace

void keep_wayland_library_lines() {
    wl_log_set_handler_client(keep_library_line);
    library_line[0] = '\0';
}

const char* latest_wayland_library_line() {
    return library_line;
}
