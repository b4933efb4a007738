// The fake compositor's cases, each what no real compositor does on cue:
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
//                       one line, said once, no buffer shown, the passes
//                       paced; then the output becomes 7680 x 4320 and the
//                       frames come back at that size; SIGTERM ends it with 0
//   memfd_create, ftruncate, mmap
//                       that call fails for the saver's buffers (the library
//                       given, preloaded): one line naming it, said once
//   no_output           the only output goes for three seconds and another
//                       comes: the passes stay paced meanwhile, the new
//                       output gets the frame
//   buffers_kept        no buffer is ever given back: after the two the
//                       saver has, it shows nothing and stays paced
//   stopped             the compositor stops answering anything: SIGTERM,
//                       SIGINT and SIGHUP each still end the saver, with 0
//   never_answers       the socket takes the connection and nothing ever
//                       answers: one line, exit status 1
//   signalled_start     SIGTERM, SIGINT and SIGHUP while the saver waits
//                       for a compositor that has not answered, and SIGTERM
//                       while it waits for a size its surface never gets:
//                       each ends it with 0 and nothing said
//   lacks_shell         no shell of any kind, ASHFLY_SCREEN unset and no
//                       DISPLAY: the one line names what is missing
//   protocol_error      the first buffer is refused with a protocol error:
//                       one line that says so, exit status 1
//   many_outputs        eighteen outputs: every one is covered
//   late_output_removal layer shell: the frame output's surface closed, the
//                       output leaving the registry a fifth of a second
//                       later: not a close; the frame moves to the other
//                       output
//   surface_closed      layer shell: a surface closed while its output
//                       stays: the saver's close, exit status 0
//   layout_toplevels    xdg-shell, every toplevel the whole layout of two
//                       outputs (as cage does): one surface shown, the frame
//                       on the first output's part of it, black on the other
#include <poll.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>

#include "fake_compositor_run.h"

namespace {

const char* saver_path = nullptr;

bool first_buffer_shown() {
    return fake.first_buffer_ms >= 0 || fake.saver_ended;
}

void wait_for_first_buffer() {
    if (!run_until(first_buffer_shown, bound_ms(20000)) || fake.saver_ended) {
        fail("nothing shown:\n" + saver_stderr());
    }
}

void serve_for(int ms) {
    run_until([] { return false; }, ms);
    if (fake.saver_ended) {
        fail("the saver ended on its own:\n" + saver_stderr());
    }
}

// A surface on the output has shown a buffer.
bool output_covered(const Output& output) {
    for (const Surface* surface : fake.surfaces) {
        if (surface->output == &output && surface->map_order > 0) {
            return true;
        }
    }
    return false;
}

int outputs_covered() {
    int covered = 0;
    for (const Output& output : fake.outputs) {
        covered += output_covered(output) ? 1 : 0;
    }
    return covered;
}

void wait_for_every_output_covered() {
    auto all_covered = [] { return outputs_covered() == static_cast<int>(fake.outputs.size()) || fake.saver_ended; };
    if (!run_until(all_covered, bound_ms(20000)) || fake.saver_ended) {
        fail(std::to_string(outputs_covered()) + " of " + std::to_string(fake.outputs.size()) + " outputs covered:\n" +
             saver_stderr());
    }
}

// --- the cases ---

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
    end_saver_with(SIGTERM);
}

void check_configure_patience() {
    wait_for_first_buffer();
    if (fake.configured_before_first_buffer != 2) {
        fail("the saver showed its pictures before the second surface got its size");
    }
    end_saver_with(SIGTERM);
}

// The line said once, while every frame tries again.
void check_buffer_failure(const std::string& expected) {
    if (!run_until([&] { return lines_starting(saver_stderr(), expected) > 0 || fake.saver_ended; }, 20000) ||
        fake.saver_ended) {
        fail("no line \"" + expected + "...\":\n" + saver_stderr());
    }
    run_until([] { return false; }, 500);
    if (fake.buffer_commits != 0) {
        fail("a buffer was shown though none could be made");
    }
}

void check_one_buffer_line(const std::string& expected) {
    std::string said = saver_stderr();
    if (lines_starting(said, expected) != 1 || lines_starting(said, "ashfly: ") != 1) {
        fail("not one line for the buffers' failure:\n" + said);
    }
}

void check_buffers_too_large() {
    const std::string expected =
        "ashfly: cannot make an output's buffers (40000 x 30000): no pool of wl_shm holds them";
    check_buffer_failure(expected);
    serve_for(1500);
    resize_output(fake.outputs[0], 7680, 4320);
    auto frames_at_the_new_size = [] {
        return fake.saver_ended || (fake.buffer_commits > 2 && fake.surfaces[0]->buffer_width == 7680 &&
                                    fake.surfaces[0]->buffer_height == 4320);
    };
    if (!run_until(frames_at_the_new_size, bound_ms(20000)) || fake.saver_ended) {
        fail("no frames at 7680 x 4320 once the output fits:\n" + saver_stderr());
    }
    end_saver_with(SIGTERM);
    check_one_buffer_line(expected);
    expect_paced();
}

void check_no_output() {
    wait_for_first_buffer();
    remove_output(fake.outputs[0]);
    serve_for(3000);
    const Output& second = add_output(0, 800, 600);
    if (!run_until([&] { return output_covered(second) || fake.saver_ended; }, bound_ms(20000)) || fake.saver_ended) {
        fail("the output that came was not covered:\n" + saver_stderr());
    }
    int commits = fake.buffer_commits;
    if (!run_until([&] { return fake.buffer_commits > commits + 5 || fake.saver_ended; }, bound_ms(20000)) ||
        fake.saver_ended) {
        fail("no frames on the output that came:\n" + saver_stderr());
    }
    end_saver_with(SIGTERM);
    expect_paced();
}

void check_buffers_kept() {
    if (!run_until([] { return fake.buffer_commits >= 3 || fake.saver_ended; }, bound_ms(20000)) || fake.saver_ended) {
        fail("not the black picture and two frames:\n" + saver_stderr());
    }
    serve_for(3000);
    end_saver_with(SIGTERM);
    expect_paced();
}

void check_stopped() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        fake.first_buffer_ms = -1;
        start_saver(saver_path, nullptr);
        wait_for_first_buffer();
        serve_for(300);
        kill(fake.saver, signal);
        if (!saver_ends_unserved(bound_ms(10000))) {
            fail(std::string("the saver did not end on ") + strsignal(signal) +
                 " while the compositor answered nothing");
        }
        if (!WIFEXITED(fake.saver_status) || WEXITSTATUS(fake.saver_status) != 0) {
            fail(std::string("the saver did not end with 0 on ") + strsignal(signal) + ":\n" + saver_stderr());
        }
        // The ended client's leftovers taken down.
        run_until([] { return false; }, 100);
    }
}

void check_never_answers() {
    if (!saver_ends_unserved(bound_ms(10000))) {
        fail("the saver waits for a compositor that never answers");
    }
    std::string said = saver_stderr();
    if (!WIFEXITED(fake.saver_status) || WEXITSTATUS(fake.saver_status) != 1) {
        fail("not exit status 1:\n" + said);
    }
    if (lines_said(said) != 1 ||
        lines_starting(said,
                       "ashfly: cannot open the display: the Wayland compositor on fake-wayland does not "
                       "answer") != 1) {
        fail("not the one line:\n" + said);
    }
}

// The saver's connection waits to be taken: the listening socket is ready,
// and nothing else of the compositor's can be, as nothing is served.
bool connection_waiting() {
    pollfd loop = {wl_event_loop_get_fd(wl_display_get_event_loop(fake.display)), POLLIN, 0};
    return poll(&loop, 1, 0) > 0;
}

void expect_ended_with_nothing_said(const char* when, int signal) {
    if (!WIFEXITED(fake.saver_status) || WEXITSTATUS(fake.saver_status) != 0 || lines_said(saver_stderr()) != 0) {
        fail(std::string("not 0 and nothing said on ") + strsignal(signal) + " " + when + ":\n" + saver_stderr());
    }
}

void check_signalled_start() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        start_saver(saver_path, nullptr);
        std::int64_t until = now_ms() + bound_ms(20000);
        while (!connection_waiting() && now_ms() < until) {
            timespec pause = {0, 5 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        if (!connection_waiting()) {
            fail("the saver never connected");
        }
        kill(fake.saver, signal);
        if (!saver_ends_unserved(bound_ms(10000))) {
            fail(std::string("the saver did not end on ") + strsignal(signal) + " while waiting for the compositor");
        }
        expect_ended_with_nothing_said("while waiting for the compositor", signal);
        // The ended client's connection taken and dropped.
        run_until([] { return false; }, 100);
    }
    start_saver(saver_path, nullptr);
    if (!run_until([] { return !fake.surfaces.empty() || fake.saver_ended; }, bound_ms(20000)) || fake.saver_ended) {
        fail("no surface made:\n" + saver_stderr());
    }
    kill(fake.saver, SIGTERM);
    if (!run_until([] { return fake.saver_ended; }, bound_ms(10000))) {
        fail("the saver did not end on SIGTERM while waiting for its surface's size");
    }
    expect_ended_with_nothing_said("while waiting for its surface's size", SIGTERM);
}

void check_lacks_shell() {
    expect_saver_exit(1);
    std::string said = saver_stderr();
    if (lines_said(said) != 1 ||
        lines_starting(said,
                       "ashfly: cannot open the display: DISPLAY is not set, and the Wayland compositor on "
                       "fake-wayland offers neither zwlr_layer_shell_v1 nor xdg_wm_base") != 1) {
        fail("not the one line naming what is missing:\n" + said);
    }
}

void check_protocol_error() {
    expect_saver_exit(1);
    std::string said = saver_stderr();
    if (lines_said(said) != 1 || said.find("for a protocol error: wl_surface@") == std::string::npos ||
        said.find(": the fake compositor refuses the buffer") == std::string::npos) {
        fail("not the one line for the protocol error:\n" + said);
    }
}

void check_many_outputs() {
    wait_for_every_output_covered();
    end_saver_with(SIGTERM);
}

void check_late_output_removal() {
    wait_for_every_output_covered();
    close_layer_surfaces(fake.outputs[0]);
    serve_for(200);
    remove_output(fake.outputs[0]);
    int commits = fake.buffer_commits;
    serve_for(3000);
    if (fake.buffer_commits < commits + 10) {
        fail("the frame did not go on on the other output");
    }
    end_saver_with(SIGTERM);
}

void check_surface_closed() {
    wait_for_every_output_covered();
    close_layer_surfaces(fake.outputs[1]);
    expect_saver_exit(0);
}

void check_layout_toplevels() {
    if (!run_until([] { return fake.buffer_commits >= 30 || fake.saver_ended; }, bound_ms(20000)) || fake.saver_ended) {
        fail("no frames:\n" + saver_stderr());
    }
    if (fake.surfaces_shown != 1) {
        fail(std::to_string(fake.surfaces_shown) + " surfaces shown, each over the whole layout");
    }
    for (const Surface* surface : fake.surfaces) {
        if (surface->map_order == 0) {
            continue;
        }
        std::printf("the shown surface: %d x %d, lit pixels %ld on the first output, %ld on the second\n",
                    surface->buffer_width, surface->buffer_height, surface->lit_on_output[0],
                    surface->lit_on_output[1]);
        if (surface->buffer_width != 1824 || surface->buffer_height != 768) {
            fail("the shown surface's buffer is not the layout's size");
        }
        if (surface->lit_on_output[0] < 1000 || surface->lit_on_output[1] != 0) {
            fail("the frame is not on the first output's part alone");
        }
    }
    end_saver_with(SIGTERM);
}

struct Case {
    std::function<void()> set_up;  // before the compositor starts
    std::function<void()> check;
    bool saver_started;  // by the run, once the compositor is up
    bool wayland_asked;
};

void two_outputs() {
    fake.outputs.push_back(Output{0, 1024, 768, 0, nullptr, {}});
    fake.outputs.push_back(Output{1024, 800, 600, 0, nullptr, {}});
}

void layer_shell_only() {
    two_outputs();
    fake.offers_xdg_shell = false;
    fake.offers_layer_shell = true;
}

const std::map<std::string, Case>& cases() {
    static const std::map<std::string, Case> table = {
        {"frame_patience",
         {[] { fake.frame_callbacks_answered = false, fake.ping_every_ms = 10; }, check_frame_patience, true, true}},
        {"configure_patience",
         {[] {
              fake.ping_every_ms = 5;
              fake.outputs.push_back(Output{0, 1024, 768, 0, nullptr, {}});
              fake.outputs.push_back(Output{1024, 800, 600, 300, nullptr, {}});
          },
          check_configure_patience, true, true}},
        {"open_fails_once",
         {[] {
              fake.outputs.push_back(Output{0, 1024, 768, -1, nullptr, {}});
          },
          check_open_fails_once, true, true}},
        {"buffers_too_large",
         {[] {
              fake.outputs.push_back(Output{0, 40000, 30000, 0, nullptr, {}});
          },
          check_buffers_too_large, true, true}},
        {"no_output", {nullptr, check_no_output, true, true}},
        {"buffers_kept", {[] { fake.releases_buffers = false; }, check_buffers_kept, true, true}},
        {"stopped", {nullptr, check_stopped, false, true}},
        {"never_answers", {nullptr, check_never_answers, true, true}},
        {"signalled_start",
         {[] {
              fake.outputs.push_back(Output{0, 1024, 768, -1, nullptr, {}});
          },
          check_signalled_start, false, true}},
        {"lacks_shell", {[] { fake.offers_xdg_shell = false; }, check_lacks_shell, true, false}},
        {"protocol_error", {[] { fake.refuses_buffers = true; }, check_protocol_error, true, true}},
        {"many_outputs",
         {[] {
              for (int i = 0; i < 18; ++i) {
                  fake.outputs.push_back(Output{i * 320, 320, 240, 0, nullptr, {}});
              }
          },
          check_many_outputs, true, true}},
        {"late_output_removal", {layer_shell_only, check_late_output_removal, true, true}},
        {"surface_closed", {layer_shell_only, check_surface_closed, true, true}},
        {"layout_toplevels",
         {[] {
              two_outputs();
              fake.toplevels_over_layout = true;
              fake.counts_lit_pixels = true;
          },
          check_layout_toplevels, true, true}},
    };
    return table;
}

}  // namespace

bool run_case(const std::string& name, const char* saver, const char* failing_calls) {
    bool fails_a_call = name == "memfd_create" || name == "ftruncate" || name == "mmap";
    const Case* chosen = nullptr;
    if (!fails_a_call) {
        auto found = cases().find(name);
        if (found == cases().end()) {
            return false;
        }
        chosen = &found->second;
        if (chosen->set_up) {
            chosen->set_up();
        }
    }
    if (fake.outputs.empty()) {
        fake.outputs.push_back(Output{0, 1024, 768, 0, nullptr, {}});
    }
    if (!start_compositor()) {
        fail("no Wayland socket in XDG_RUNTIME_DIR");
    }
    saver_path = saver;
    if (fails_a_call) {
        start_saver(saver, failing_calls);
        const std::string expected = "ashfly: cannot make an output's buffers (1024 x 768): " + name + ": ";
        check_buffer_failure(expected);
        end_saver_with(SIGTERM);
        check_one_buffer_line(expected);
        return true;
    }
    if (chosen->saver_started) {
        start_saver(saver, nullptr, chosen->wayland_asked);
    }
    chosen->check();
    return true;
}
