// The Linux process entry: hands argv to the window layer as the command line
// and runs the system's own entry, whose result is the exit code.
#include "platform/win32/command_line.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
    set_command_line(argc, argv);
    return WinMain(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
