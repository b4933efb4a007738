// The watch itself: the session's news and the saver's and locker's
// processes fed to the watch's rules (watch_states.h), until SIGTERM, SIGINT
// or SIGHUP ends it and the saver it started.
#pragma once

#include <string>

#include "idle_options.h"

// The exit status: 0 when ended by a signal, 1 (with one line said) when the
// session cannot be watched, another watch has it, or it went away.
int run_watch(const IdleOptions& options);

// The line warning that GNOME's own blank (idle_delay seconds, 0: never)
// comes before the saver's after seconds; empty when it does not.
std::string gnome_blank_warning(int idle_delay, int after);
