// What the fake compositor's cases run and check with (fake_compositor_run.cpp):
// the saver as the compositor's one client, its end, what it said.
#pragma once

#include <string>

#include "fake_compositor.h"

// FAIL [fake_compositor CASE]: why, on stderr, the saver killed, exit 1.
[[noreturn]] void fail(const std::string& why);

// A bound against a hang, stretched in the sanitizer build
// (ASHFLY_TEST_TIME_SCALE).
int bound_ms(int ms);

// The saver's end noted, where it came.
void note_saver_end();

// Serves until done() or most_ms have passed (false then); notes the saver's end.
template <typename Done>
bool run_until(Done done, int most_ms) {
    std::int64_t until = now_ms() + most_ms;
    while (!done()) {
        if (now_ms() > until) {
            return false;
        }
        serve(fake.ping_every_ms > 0 ? fake.ping_every_ms : 5);
        note_saver_end();
    }
    return true;
}

// Waits for the saver's end without serving anything (a compositor that
// answers nothing); false when it had not ended within most_ms.
bool saver_ends_unserved(int most_ms);

// The saver (/s), with ASHFLY_SCREEN=wayland unless not asked, no DISPLAY
// and ASHFLY_TIMING on, its stderr in $XDG_RUNTIME_DIR/saver.stderr.
void start_saver(const char* binary, const char* failing_calls, bool wayland_asked = true);
std::string saver_stderr();
int lines_starting(const std::string& text, const std::string& start);
// Its lines but the timing figures.
int lines_said(const std::string& text);

// The signal ends the saver, with 0.
void end_saver_with(int signal);
// The saver ended by itself (within a bound) with this exit status.
void expect_saver_exit(int status);

// The run's passes paced by the refresh: its refresh waits (ASHFLY_TIMING's
// last line) no more than 60 a second, with a second's slack and a quarter.
void expect_paced();

// The case of fake_compositor_cases.cpp by that name, run against the saver
// (with the library that fails its calls, where the case needs one); false
// for an unknown name.
bool run_case(const std::string& name, const char* saver, const char* failing_calls);
