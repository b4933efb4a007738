// The process entry: one mode per process, chosen by the switch letter.
#include "app/mode_switch.h"
#include "app/saver_run.h"
#include "platform/win32.h"
#include "settings/settings.h"
#include "setup/setup_mode.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    switch (read_mode_switch()) {
    case 'c':
    case 'C':
        read_settings();
        // No dialog at all is a failure the user and the host should see.
        return run_setup(instance) ? 1 : 0;
    case 's':
    case 'S':
    case 0:
        return run_saver(instance);
    default:
        return 0;
    }
}
