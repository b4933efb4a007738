// KERNEL services on Linux: the process command line and the directory that
// stands for the Windows directory.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/command_line.h"
#include "platform/win32.h"

namespace {
std::string command_line;
}

void set_command_line(int argc, const char* const* argv) {
    command_line.clear();
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i] ? argv[i] : "";
        if (i > 0) {
            command_line += ' ';
        }
        if (i == 0 && std::strchr(argument, ' ')) {
            command_line += '"';
            command_line += argument;
            command_line += '"';
        } else {
            command_line += argument;
        }
    }
}

LPSTR WINAPI GetCommandLineA(void) {
    return &command_line[0];
}

// The settings live where a Linux user keeps configuration: $XDG_CONFIG_HOME
// when it is an absolute path, else $HOME/.config.
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    std::string directory;
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config_home && config_home[0] == '/') {
        directory = config_home;
    } else if (home && home[0] != '\0') {
        directory = std::string(home) + "/.config";
    } else {
        return 0;
    }
    if (buffer == nullptr || size <= directory.size()) {
        return static_cast<UINT>(directory.size() + 1);
    }
    std::memcpy(buffer, directory.c_str(), directory.size() + 1);
    return static_cast<UINT>(directory.size());
}
