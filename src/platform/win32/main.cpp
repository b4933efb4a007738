// The Linux process entry: hands argv to the window layer as the command line
// and runs the system's own entry, whose result is the exit code.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/command_line.h"
#include "platform/win32.h"

namespace {

// XScreenSaver and xsecurelock start a saver as "PROGRAM -root" (XScreenSaver
// rewrites it "--root") with XSCREENSAVER_WINDOW naming the window to draw
// in; there those spellings are the saver switch. Without the variable every
// switch keeps its own meaning, and "-root" ends at once.
bool is_host_saver_switch(const char* argument) {
    return std::getenv("XSCREENSAVER_WINDOW") != nullptr &&
           (std::strcmp(argument, "-root") == 0 || std::strcmp(argument, "--root") == 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> arguments(argv, argv + argc);
    if (argc > 1 && is_host_saver_switch(arguments[1])) {
        arguments[1] = "/s";
    }
    set_command_line(argc, arguments.data());
    return WinMain(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
