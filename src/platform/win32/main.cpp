// The Linux process entry: hands argv to the window layer as the command line
// and runs the system's own entry, whose result is the exit code.
//
// A Linux user expects `ashfly --help` and `ashfly --version` to answer, so
// these two exact first arguments are answered here, before the system's
// switch rule sees the command line (which would end the process silently
// for them, as for every letter it does not know). They read no settings and
// open no display. Every other command line goes to WinMain unchanged but
// for the hosts' spelling of the saver switch below.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ashfly_version.h"
#include "platform/process/standard_descriptors.h"
#include "platform/win32.h"
#include "platform/win32/command_line.h"

namespace {

const char USAGE[] =
    "usage: ashfly [-s | /s | -c | /c]\n"
    "       ashfly --help | --version\n"
    "The ashfly particle screen saver.\n"
    "  -s, /s or none  the saver, on the monitor under the pointer: a key, a\n"
    "                  button or a pointer move out of the still zone around\n"
    "                  the centre ends it\n"
    "  -c, /c          the setup dialog: one or two systems, their colours,\n"
    "                  the trail style\n"
    "  anything else   ends at once with exit status 0\n";

const char HOST_USAGE[] =
    "In a screen-saver host: with XSCREENSAVER_WINDOW set to a window's id, the\n"
    "saver draws into that window, and -root or --root also run the saver\n"
    "(XScreenSaver's ~/.xscreensaver line: programs: ashfly -root).\n"
    "The manual: man 6 ashfly\n";

void print_usage() {
    std::fputs(USAGE, stdout);
    // The directory however long it is: one past the system's limit for a
    // path is still set, and is said to be too long rather than missing.
    UINT needed = GetWindowsDirectoryA(nullptr, 0);
    std::vector<char> directory(needed + 1);
    UINT length = needed == 0 ? 0 : GetWindowsDirectoryA(directory.data(), needed);
    if (length == 0 || length >= needed) {
        std::fputs("Settings file: none, as neither XDG_CONFIG_HOME nor HOME is set\n", stdout);
    } else {
        std::string path = std::string(directory.data()) + "/ashfly.ini";
        std::printf("Settings file: %s\n", path.c_str());
        if (path.size() >= PATH_MAX) {
            std::printf(
                "  (longer than the system's limit of %d bytes for a path: it can be\n"
                "  neither read nor written, so the defaults stand)\n",
                PATH_MAX - 1);
        }
    }
    std::fputs(HOST_USAGE, stdout);
}

// True when the command line asked for help or the version and got it.
bool answered_help_or_version(int argc, char** argv, int* exit_code) {
    if (argc < 2) {
        return false;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        print_usage();
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::puts("ashfly " ASHFLY_VERSION_STRING);
    } else {
        return false;
    }
    // A full disk, a closed pipe or a closed standard output must not pass
    // for an answer.
    *exit_code = std::fflush(stdout) != 0 || std::ferror(stdout) || standard_descriptor_was_closed(1) ? 1 : 0;
    if (*exit_code != 0) {
        std::fputs("ashfly: cannot write to standard output\n", stderr);
    }
    return true;
}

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
    if (open_standard_descriptors("ashfly")) {
        return 1;
    }
    int exit_code = 0;
    if (answered_help_or_version(argc, argv, &exit_code)) {
        return exit_code;
    }
    // Past a file-size limit a write fails (EFBIG), as a full disk does on
    // Windows, and takes the failure path that tells the user, instead of
    // the signal ending the process with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<const char*> arguments(argv, argv + argc);
    if (argc > 1 && is_host_saver_switch(arguments[1])) {
        arguments[1] = "/s";
    }
    set_command_line(argc, arguments.data());
    return WinMain(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
