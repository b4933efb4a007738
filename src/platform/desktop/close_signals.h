// Ctrl+C, SIGTERM and SIGHUP become a close request of the saver window
// from DirectDrawCreate on, before any screen connects, until the DirectDraw
// object's release: our own handlers, since SDL's would cover only two. A
// signal during the start cuts its waits short, and the saver ends through
// its normal path (the first poll closes the saver window), with 0.
#pragma once

void start_close_signals();
// After the screen is given back a signal ends the process as it would have.
void stop_close_signals();

// True once for each signal that came since the last call.
bool take_close_signal();
// True while a signal that came is not yet taken: a start that sees it goes
// no further, and a wait returns.
bool close_signal_pending();

// Around a step with no time limit of its own that cannot be cut short (the
// X server's connection, which waits for as long as the server is silent),
// taken while nothing is shown: a signal during it, or one already pending
// as it begins, ends the process at once with 0, as there is nothing to give
// back yet.
void start_unbounded_step();
void end_unbounded_step();
