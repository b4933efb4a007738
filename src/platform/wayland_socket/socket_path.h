// The compositor's socket as libwayland finds it, for every Wayland client
// of ours (the Wayland screen, ashfly-idle's watch): WAYLAND_DISPLAY, a
// name in XDG_RUNTIME_DIR or an absolute path, wayland-0 where it is unset;
// or a socket handed over in WAYLAND_SOCKET, which needs no path.
#pragma once

#include <cstddef>

// The name WAYLAND_DISPLAY gives, wayland-0 where it is unset.
const char* wayland_display_name();

// True where something keeps libwayland from finding the socket, which it
// would say only in a line of its own (XDG_RUNTIME_DIR unset or relative,
// WAYLAND_DISPLAY empty, a path longer than a socket's may be), with the
// reason in `refusal` (size bytes), in words that follow "cannot open the
// display: " or stand in parentheses.
bool wayland_socket_path_refused(char* refusal, std::size_t size);
