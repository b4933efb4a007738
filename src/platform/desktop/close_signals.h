// Ctrl+C, SIGTERM and SIGHUP become a close request of the saver window
// while a desktop screen is up (each pump looks): our own handlers, since
// SDL's would cover only two.
#pragma once

void start_close_signals();
// After the screen is given back a signal ends the process as it would have.
void stop_close_signals();

// True once for each signal that came since the last call.
bool take_close_signal();
