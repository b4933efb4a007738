// The signals that end the frame tool; see end_signals.h.
#include "end_signals.h"

#include <unistd.h>

#include <csignal>
#include <vector>

#include "output_files.h"

namespace {

// Signals whose default action also leaves a core file: after the clean-up
// they take their default course, so a fault still shows as one.
bool dumps_core(int signal_number) {
    for (int core : {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGXCPU, SIGSYS}) {
        if (signal_number == core) {
            return true;
        }
    }
    return false;
}

extern "C" void end_on_signal(int signal_number) {
    remove_pending_files();
    remove_made_directory();
    if (dumps_core(signal_number)) {
        std::signal(signal_number, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal_number);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal_number);
    }
    _exit(128 + signal_number);
}

}  // namespace

void handle_end_signals() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action = {};
    action.sa_handler = end_on_signal;
    sigfillset(&action.sa_mask);
    std::vector<int> ending = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                               SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                               SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
#ifdef SIGSTKFLT
    ending.push_back(SIGSTKFLT);
#endif
    for (int realtime = SIGRTMIN; realtime <= SIGRTMAX; ++realtime) {
        ending.push_back(realtime);
    }
    for (int signal_number : ending) {
        struct sigaction previous = {};
        sigaction(signal_number, &action, &previous);
        // A signal ignored by whoever started the tool (SIGINT for a job in
        // the background, SIGHUP under nohup) stays ignored.
        if (previous.sa_handler == SIG_IGN) {
            sigaction(signal_number, &previous, nullptr);
        }
    }
}
