// A compositor of the test's own (fake_compositor.cpp), just enough of one
// for the Wayland screen, that runs the saver as its one client and
// misbehaves on purpose in the way a case asks, for what no real compositor
// can be made to do on cue:
//   fake_compositor CASE SAVER [FAILING_CALLS_LIBRARY]
// CASE
//   frame_patience      no frame callback ever comes, while pings keep
//                       coming: the saver goes on showing frames, once a
//                       second and no faster, however many other events come
//   configure_patience  two outputs, the second surface's size given late
//                       (within the saver's patience of a second), pings
//                       meanwhile: the saver waits for it before it shows
//                       anything
//   open_fails_once     no surface ever gets a size: the start-up fails with
//                       one line, not one for each depth it tries
//   buffers_too_large   the surface gets a size no shared-memory pool holds:
//                       one line, said once, and the saver still ends on
//                       SIGTERM with 0
//   memfd_create, ftruncate, mmap
//                       that call fails for the saver's buffers (the library
//                       given, preloaded): one line naming it, said once
// The saver runs with ASHFLY_SCREEN=wayland and no DISPLAY; what it says on
// stderr is kept in $XDG_RUNTIME_DIR/saver.stderr. Exit status 0 when the
// case holds, 1 with the reason on stderr.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fake_compositor.h"

namespace {

void fail(const std::string& why) {
    std::fprintf(stderr, "FAIL [fake_compositor %s]: %s\n", fake.case_name.c_str(), why.c_str());
    if (fake.saver > 0 && !fake.saver_ended) {
        kill(fake.saver, SIGKILL);
    }
    std::exit(1);
}

template <typename Done>
bool run_until(Done done, int most_ms) {
    std::int64_t until = now_ms() + most_ms;
    while (!done()) {
        if (now_ms() > until) {
            return false;
        }
        serve(fake.ping_every_ms > 0 ? fake.ping_every_ms : 5);
        if (!fake.saver_ended && waitpid(fake.saver, &fake.saver_status, WNOHANG) == fake.saver) {
            fake.saver_ended = true;
        }
    }
    return true;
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
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

void start_saver(const char* binary, const char* failing_calls) {
    fake.saver = fork();
    if (fake.saver == 0) {
        std::string runtime = std::getenv("XDG_RUNTIME_DIR");
        int err = open((runtime + "/saver.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        setenv("WAYLAND_DISPLAY", "fake-wayland", 1);
        setenv("ASHFLY_SCREEN", "wayland", 1);
        unsetenv("DISPLAY");
        if (failing_calls != nullptr) {
            setenv("LD_PRELOAD", failing_calls, 1);
            setenv("ASHFLY_TEST_FAILING_CALL", fake.case_name.c_str(), 1);
        }
        execl(binary, binary, "/s", static_cast<char*>(nullptr));
        _exit(127);
    }
}

// SIGTERM ends the saver with 0 once it has shown itself.
void end_saver_with_sigterm() {
    kill(fake.saver, SIGTERM);
    if (!run_until([] { return fake.saver_ended; }, 20000)) {
        fail("the saver did not end on SIGTERM");
    }
    if (!WIFEXITED(fake.saver_status) || WEXITSTATUS(fake.saver_status) != 0) {
        fail("the saver did not end with 0 on SIGTERM: " + saver_stderr());
    }
}

void check_open_fails_once() {
    if (!run_until([] { return fake.saver_ended; }, 20000)) {
        fail("the saver went on without a surface");
    }
    std::string said = saver_stderr();
    if (lines_starting(said, "ashfly: cannot start the display: no surface: ") != 1 ||
        lines_starting(said, "ashfly: ") != 1) {
        fail("not one line for the failed start-up:\n" + said);
    }
    if (!WIFEXITED(fake.saver_status) || WEXITSTATUS(fake.saver_status) != 1) {
        fail("the failed start-up did not end with 1");
    }
}

// The first picture, then at least one more without any callback: the
// saver goes on. Over the run, no more than one frame a second (and the
// first two), whatever the machine's speed.
void check_frame_patience() {
    if (!run_until([] { return fake.buffer_commits >= 2 || fake.saver_ended; }, 20000) || fake.saver_ended) {
        fail("the frames did not go on without frame callbacks:\n" + saver_stderr());
    }
    run_until([] { return now_ms() - fake.first_buffer_ms >= 3000; }, 20000);
    double seconds = static_cast<double>(now_ms() - fake.first_buffer_ms) / 1000.0;
    std::printf("%d pictures in %.1f s without a frame callback\n", fake.buffer_commits, seconds);
    if (fake.buffer_commits > seconds + 2) {
        fail(std::to_string(fake.buffer_commits) + " pictures in " + std::to_string(seconds) +
             " s: the patience for a frame callback is not a second");
    }
    end_saver_with_sigterm();
}

void check_configure_patience() {
    if (!run_until([] { return fake.first_buffer_ms >= 0 || fake.saver_ended; }, 20000) || fake.saver_ended) {
        fail("nothing shown:\n" + saver_stderr());
    }
    if (fake.configured_before_first_buffer != 2) {
        fail("the saver showed its pictures before the second surface got its size");
    }
    end_saver_with_sigterm();
}

// The line said once, while every frame tries again.
void check_buffer_failure(const std::string& expected) {
    if (!run_until([&] { return lines_starting(saver_stderr(), expected) > 0 || fake.saver_ended; }, 20000) ||
        fake.saver_ended) {
        fail("no line \"" + expected + "...\":\n" + saver_stderr());
    }
    run_until([] { return false; }, 500);
    end_saver_with_sigterm();
    std::string said = saver_stderr();
    if (lines_starting(said, expected) != 1 || lines_starting(said, "ashfly: ") != 1) {
        fail("not one line for the buffers' failure:\n" + said);
    }
    if (fake.buffer_commits != 0) {
        fail("a buffer was shown though none could be made");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fake_compositor CASE SAVER [FAILING_CALLS_LIBRARY]\n");
        return 2;
    }
    const std::string name = argv[1];
    bool fails_a_call = name == "memfd_create" || name == "ftruncate" || name == "mmap";
    fake.case_name = name;
    fake.first_buffer_ms = -1;
    fake.frame_callbacks_answered = name != "frame_patience";
    fake.ping_every_ms = name == "frame_patience" ? 10 : name == "configure_patience" ? 5 : 0;
    fake.outputs.push_back(Output{0, 1024, 768, name == "open_fails_once" ? -1 : 0});
    if (name == "configure_patience") {
        fake.outputs.push_back(Output{1024, 800, 600, 300});
    }
    if (!start_compositor()) {
        fail("no Wayland socket in XDG_RUNTIME_DIR");
    }
    start_saver(argv[2], fails_a_call && argc > 3 ? argv[3] : nullptr);

    if (name == "open_fails_once") {
        check_open_fails_once();
    } else if (name == "frame_patience") {
        check_frame_patience();
    } else if (name == "configure_patience") {
        check_configure_patience();
    } else if (name == "buffers_too_large") {
        check_buffer_failure("ashfly: cannot make an output's buffers (40000 x 30000): no pool of wl_shm holds them");
    } else if (fails_a_call) {
        check_buffer_failure("ashfly: cannot make an output's buffers (1024 x 768): " + name + ": ");
    } else {
        fail("no such case");
    }
    wl_display_destroy(fake.display);
    return 0;
}
