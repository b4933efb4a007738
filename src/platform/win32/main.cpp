// The Linux process entry: hands argv to the window layer as the command line
// and runs the system's own entry, whose result is the exit code.
#include <csignal>

#include "platform/win32/command_line.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
    // Past a file-size limit a write fails (EFBIG), as a full disk does on
    // Windows, and takes the failure path that tells the user, instead of
    // the signal ending the process with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    set_command_line(argc, argv);
    return WinMain(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
