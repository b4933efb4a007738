// A compositor of the test's own (fake_compositor.cpp), just enough of one
// for the Wayland screen, that runs the saver as its one client and
// misbehaves on purpose in the way a case asks, for what no real compositor
// can be made to do on cue:
//   fake_compositor CASE SAVER [FAILING_CALLS_LIBRARY]
// The cases are fake_compositor_cases.cpp's. The saver runs with
// ASHFLY_SCREEN=wayland (unless the case says otherwise) and no DISPLAY;
// what it says on stderr is kept in $XDG_RUNTIME_DIR/saver.stderr. Exit
// status 0 when the case holds, 1 with the reason on stderr.
#include "fake_compositor_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

// std::exit ends the whole test from any depth of calls, so no caller has to pass a failure back.
// The saver is killed only while its end has not been noted: once waitpid has collected it, its
// process number may belong to another process.
void fail(const std::string& why) {
    std::fprintf(stderr, "FAIL [fake_compositor %s]: %s\n", fake.case_name.c_str(), why.c_str());
    if (fake.saver > 0 && !fake.saver_ended) {
        kill(fake.saver, SIGKILL);
    }
    std::exit(1);
}

// atoi gives 0 for text that is no number, so such a scale, like zero or a negative one, counts as
// 1. A scale of 3 turns 20000 ms into 60000.
int bound_ms(int ms) {
    const char* scale = std::getenv("ASHFLY_TEST_TIME_SCALE");
    int factor = scale != nullptr ? std::atoi(scale) : 1;
    return ms * (factor > 0 ? factor : 1);
}

void note_saver_end() {
    // WNOHANG returns 0 while the saver still runs, so this never blocks the serving loop. A
    // collected child cannot be waited for twice, hence the flag; the status stays for the exit
    // checks.
    if (!fake.saver_ended && waitpid(fake.saver, &fake.saver_status, WNOHANG) == fake.saver) {
        fake.saver_ended = true;
    }
}

bool saver_ends_unserved(int most_ms) {
    std::int64_t until = now_ms() + most_ms;
    while (now_ms() <= until) {
        note_saver_end();
        if (fake.saver_ended) {
            return true;
        }
        // Five milliseconds between looks, so the wait does not spin.
        timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

std::string saver_stderr() {
    std::ifstream file(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/saver.stderr");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int lines_starting(const std::string& text, const std::string& start) {
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 can match only at the line's very start, which makes it a prefix
        // test.
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

int lines_said(const std::string& text) {
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        count += line.rfind("ashfly timing: ", 0) == 0 ? 0 : 1;
    }
    return count;
}

void start_saver(const char* binary, const char* failing_calls, bool wayland_asked) {
    // Cleared before the fork, or a second saver in the same case would count as ended already.
    fake.saver_ended = false;
    fake.saver = fork();
    if (fake.saver == 0) {
        std::string runtime = std::getenv("XDG_RUNTIME_DIR");
        // O_TRUNC drops what an earlier saver said, so the checks read this run alone.
        int err = open((runtime + "/saver.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        setenv("WAYLAND_DISPLAY", "fake-wayland", 1);
        if (wayland_asked) {
            setenv("ASHFLY_SCREEN", "wayland", 1);
        } else {
            unsetenv("ASHFLY_SCREEN");
        }
        setenv("ASHFLY_TIMING", "1000000", 1);
        unsetenv("DISPLAY");
        if (failing_calls != nullptr) {
            // Set in the child only, so the compositor's own calls do not go through the library.
            setenv("LD_PRELOAD", failing_calls, 1);
            setenv("ASHFLY_TEST_FAILING_CALL", fake.case_name.c_str(), 1);
        }
        execl(binary, binary, "/s", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves alone the stdio buffers and exit handlers
        // copied from the parent; the 127 then shows up in the exit checks.
        _exit(127);
    }
}

void end_saver_with(int signal) {
    kill(fake.saver, signal);
    // The compositor goes on serving during the wait, so a saver that still needs answers while it
    // shuts down gets them.
    if (!run_until([] { return fake.saver_ended; }, bound_ms(20000))) {
        fail(std::string("the saver did not end on ") + strsignal(signal));
    }
    // A saver killed by the signal itself fails here too, since WIFEXITED is false then: it has to
    // catch the signal and exit.
    if (!WIFEXITED(fake.saver_status) || WEXITSTATUS(fake.saver_status) != 0) {
        fail(std::string("the saver did not end with 0 on ") + strsignal(signal) + ": " + saver_stderr());
    }
}

void expect_saver_exit(int status) {
    if (!run_until([] { return fake.saver_ended; }, bound_ms(20000))) {
        fail("the saver did not end by itself:\n" + saver_stderr());
    }
    if (!WIFEXITED(fake.saver_status) || WEXITSTATUS(fake.saver_status) != status) {
        fail("the saver did not end with " + std::to_string(status) + ":\n" + saver_stderr());
    }
}

void expect_paced() {
    std::istringstream lines(saver_stderr());
    for (std::string line; std::getline(lines, line);) {
        double seconds = 0;
        long waits = 0;
        long shown = 0;
        // Only a line that yields all three figures counts; others are passed over.
        if (std::sscanf(line.c_str(), "ashfly timing: run_s %lf refresh_waits %ld shown %ld", &seconds, &waits,
                        &shown) == 3) {
            std::printf("%ld refresh waits and %ld frames shown in %.2f s\n", waits, shown, seconds);
            // A run of 2 s may have 2 * 60 * 1.25 + 60 = 210 waits; 211 fail.
            if (waits > static_cast<long>(seconds * 60 * 1.25) + 60) {
                fail(std::to_string(waits) + " refresh waits in " + std::to_string(seconds) +
                     " s: passes that showed nothing went unpaced");
            }
            return;
        }
    }
    fail("no line of the run's figures:\n" + saver_stderr());
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fake_compositor CASE SAVER [FAILING_CALLS_LIBRARY]\n");
        return 2;
    }
    fake.case_name = argv[1];
    // These are set before run_case, so each case starts from them and changes what it needs.
    fake.first_buffer_ms = -1;
    fake.offers_xdg_shell = true;
    fake.frame_callbacks_answered = true;
    fake.releases_buffers = true;
    if (!run_case(fake.case_name, argv[2], argc > 3 ? argv[3] : nullptr)) {
        fail("no such case");
    }
    if (fake.display != nullptr) {
        wl_display_destroy(fake.display);
    }
    return 0;
}
