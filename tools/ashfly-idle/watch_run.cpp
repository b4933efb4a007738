/*
 * Runs the watch as a single loop that waits for desktop news, signals or the next deadline, and
 * turns each into events for watch_step. That function decides and touches no process; act carries
 * out its actions here, and what fails comes back as a further event. The Watch struct holds what
 * both sides need: the rules' state, the child processes and the reason kept for a failed lock.
 * Setup order matters: signals are blocked first, then the session's lock is taken, and only then
 * is the idle session opened.
 */
#include "watch_run.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include "child_processes.h"
#include "platform/idle/idle_session.h"
#include "session_key.h"
#include "tool_answers.h"
#include "watch_states.h"

namespace {

const char TOOL[] = "ashfly-idle";
// How often a starting locker is looked at for the keyboard it takes.
const int KEYBOARD_LOOK_MS = 100;
// How long the saver has to end once asked, as the watch ends, before it is
// made to.
const double SAVER_END_SECONDS = 5.0;

// The monotonic clock does not jump when the time of day is set, so deadlines stay true. Every
// time handed to the rules has to come from here.
double seconds_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int exit_status_of(int wait_status) {
    // The shell's way of putting both endings into one number: exit 1 gives 1, death by SIGTERM
    // (15) gives 143.
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Built zeroed, so both pids start as 0, which stands for no process. The pids are the process's
// side of things and state is the rules' side; the two are brought together only through events.
struct Watch {
    IdleOptions options;
    WatchConfig config;
    WatchState state;
    IdleSession* session;
    std::string saver;
    pid_t saver_pid;           // 0: none
    pid_t locker_pid;          // the locker's first process; 0: none running
    bool locker_running;       // the locker, or what it left behind, runs
    int keyboard_before;       // who held the keyboard as the locker started
    std::string lock_failure;  // why the lock did not come up
    std::deque<WatchEvent> events;
};

void say(const std::string& line) {
    failure_said(TOOL, line);
}

// Runs what the rules asked for; what fails becomes an event of its own.
void act(Watch* watch, const WatchActions& actions) {
    if (actions.start_locker) {
        // Read before the locker starts, for afterwards it could not be told whether the locker or
        // another program holds the keyboard.
        watch->keyboard_before = idle_session_keyboard_held(watch->session);
        std::string error;
        if (start_locker_process(watch->options.locker, &watch->locker_pid, &error)) {
            watch->lock_failure = error;
            // The rules already count the lock as starting. This event takes it back to off and
            // asks for the lock_failed message, which then carries the reason kept above.
            watch->events.push_back({EVENT_LOCKER_GONE, 0, false});
        } else {
            watch->locker_running = true;
        }
    }
    if (actions.lock_desktop) {
        lock_idle_session(watch->session);
    }
    if (actions.end_saver && watch->saver_pid > 0) {
        // The negative pid reaches the saver's whole process group. The pid is kept until the
        // child is reaped, so the ending can still be recognised.
        kill(-watch->saver_pid, SIGTERM);
    }
    if (actions.start_saver) {
        std::string error;
        if (start_saver_process(watch->saver, &watch->saver_pid, &error)) {
            say(error);
            // The rules have the saver down as running by now. Without the event below they would
            // wait for the end of a process that never was, and start no other.
            watch->saver_pid = 0;
            watch->events.push_back({EVENT_SAVER_ENDED, 0, false});
        }
    }
    if (actions.lock_failed) {
        say("the lock did not come up" + (watch->lock_failure.empty() ? "" : ": " + watch->lock_failure) +
            "; the saver goes on");
        // Cleared once told, so that a later failure without a reason does not repeat this one.
        watch->lock_failure.clear();
    }
}

// Works through a queue because act may add events while it runs. They are handled in order after
// the current one, and the queue is empty again on return. act never calls step itself.
void step(Watch* watch, const WatchEvent& event) {
    watch->events.push_back(event);
    while (!watch->events.empty()) {
        WatchEvent next = watch->events.front();
        watch->events.pop_front();
        act(watch, watch_step(&watch->state, watch->config, next, seconds_now()));
    }
}

// Takes every child that ended: the saver, the locker's first process, and
// whatever the locker left behind.
void take_ended_children(Watch* watch) {
    int status = 0;
    pid_t ended;
    bool others_ended = false;
    // Loops until nothing more is ready: several children ending close together may leave only one
    // SIGCHLD to read.
    while ((ended = waitpid(-1, &status, WNOHANG)) > 0) {
        if (ended == watch->saver_pid) {
            // Cleared before the step, because that step may start a new saver and store its pid
            // here.
            watch->saver_pid = 0;
            step(watch, {EVENT_SAVER_ENDED, exit_status_of(status), false});
        } else if (ended == watch->locker_pid) {
            watch->locker_pid = 0;
            int locker_status = exit_status_of(status);
            // Tells a locker that forked into the background from one that is simply over. The
            // saver is excepted, as it is normally still running at this point.
            bool others_left = has_children_besides(watch->saver_pid);
            // Status 0 with a process left behind is how a locker such as "swaylock -f" reports
            // success. The reason is set before the step, as act prints it during that step.
            if (watch->state.lock == LOCK_STARTING && (locker_status != 0 || !others_left)) {
                watch->lock_failure = "the locker '" + watch->options.locker + "' ended with status " +
                                      std::to_string(locker_status) + " before it locked";
            }
            step(watch, {EVENT_LOCKER_RETURNED, locker_status, others_left});
            others_ended = true;
        } else {
            others_ended = true;
        }
    }
    // Reached once the first process and all it left behind are reaped, which is when the lock is
    // really over. Clearing locker_running keeps the event to one per locker.
    if (others_ended && watch->locker_running && watch->locker_pid == 0 && !has_children_besides(watch->saver_pid)) {
        watch->locker_running = false;
        watch->lock_failure.clear();
        step(watch, {EVENT_LOCKER_GONE, 0, false});
    }
}

WatchEvent event_of(const IdleNews& news) {
    switch (news.kind) {
    case NEWS_IDLE:
        return {EVENT_IDLE, 0, false};
    case NEWS_ACTIVE:
        return {EVENT_ACTIVE, 0, false};
    case NEWS_INHIBITED:
        return {EVENT_INHIBITED, 0, false};
    case NEWS_UNINHIBITED:
        return {EVENT_UNINHIBITED, 0, false};
    case NEWS_DESKTOP_LOCKED:
        return {EVENT_DESKTOP_LOCKED, 0, false};
    case NEWS_DESKTOP_UNLOCKED:
        return {EVENT_DESKTOP_UNLOCKED, 0, false};
    // The service and lost kinds are handled in run_watch's loop and do not get this far; they are
    // listed to keep the switch complete.
    case NEWS_DESKTOP_LOCK_FAILED:
    case NEWS_SERVICE_TAKEN:
    case NEWS_LOST:
        break;
    }
    return {EVENT_DESKTOP_LOCK_FAILED, 0, false};
}

// How long the loop may sleep, in milliseconds; -1 waits without limit. Rounded up, since rounding
// down would wake it just short of the deadline and have it spin: 0.5 ms left gives 1, a deadline
// already past gives 0. The longest span, 32767 s, is 32767000 ms and fits an int.
int timeout_ms(const Watch& watch, double now) {
    double deadline = watch_deadline(watch.state, watch.config);
    int timeout = deadline < 0 ? -1 : static_cast<int>(std::ceil(std::max(0.0, deadline - now) * 1000));
    // Watching the keyboard only tells something if it was free when the locker started. run_watch
    // makes the same test before it looks.
    bool looking = watch.state.lock == LOCK_STARTING && watch.config.lock == LOCK_COMMAND && watch.keyboard_before == 0;
    if (looking && (timeout < 0 || timeout > KEYBOARD_LOOK_MS)) {
        timeout = KEYBOARD_LOOK_MS;
    }
    return timeout;
}

// Asks the saver to end, and makes it if it has not within a few seconds.
void end_saver_for_good(Watch* watch) {
    // Also guards the kill below: with a pid of 0 it would signal the watch's own process group.
    if (watch->saver_pid <= 0) {
        return;
    }
    kill(-watch->saver_pid, SIGTERM);
    double until = seconds_now() + SAVER_END_SECONDS;
    // 0 means still running. Having been reaped, or an error such as no such child, ends the loop
    // as well.
    while (waitpid(watch->saver_pid, nullptr, WNOHANG) == 0) {
        if (seconds_now() > until) {
            kill(-watch->saver_pid, SIGKILL);
            // Waits without a limit, which is short, as SIGKILL cannot be caught or ignored.
            waitpid(watch->saver_pid, nullptr, 0);
            break;
        }
        usleep(20000);
    }
    watch->saver_pid = 0;
}

std::string start_line(const Watch& watch) {
    std::string line = std::string("watching the idle time through ") +
                       idle_mechanism_name(idle_session_mechanism(watch.session)) + ": the saver after " +
                       std::to_string(watch.options.after) + " s";
    if (idle_session_serves_inhibitors(watch.session)) {
        line += "; serving org.freedesktop.ScreenSaver's inhibitors";
    }
    if (watch.config.lock == LOCK_COMMAND) {
        line += "; locking " + std::to_string(watch.options.lock_after) + " s into the saver with '" +
                watch.options.locker + "'";
    } else if (watch.config.lock == LOCK_DESKTOP) {
        line += "; locking " + std::to_string(watch.options.lock_after) + " s into the saver with " +
                idle_session_desktop_lock(watch.session);
    }
    return line;
}

}  // namespace

std::string gnome_blank_warning(int idle_delay, int after) {
    // A blank at the very same second is warned of too: with after 600, delays of 300 and 600 give
    // the warning, while 900 and 0 do not.
    if (idle_delay <= 0 || idle_delay > after) {
        return "";
    }
    return "GNOME blanks the screen after " + std::to_string(idle_delay) +
           " s of idle time (org.gnome.desktop.session idle-delay), before the saver's " + std::to_string(after) +
           " s: set it higher than that, or to 0 for never";
}

int run_watch(const IdleOptions& options) {
    // The signals that matter arrive as reads of one descriptor, beside the
    // desktop's; blocked before any thread starts, so every thread has them
    // blocked.
    sigset_t handled;
    sigemptyset(&handled);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) {
        sigaddset(&handled, signal_number);
    }
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    // Writing to a pipe or socket whose other end has gone then fails with an error instead of
    // ending the watch.
    signal(SIGPIPE, SIG_IGN);
    // Non-blocking, so that the loop below can read until nothing is left.
    int signals = signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0) {
        return failure_said(TOOL, "cannot read signals through a descriptor");
    }

    std::string key =
        session_display_key(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"), std::getenv("DISPLAY"));
    // Without any display in the environment there is no name for the session, and the watch goes
    // on without a lock.
    if (!key.empty()) {
        std::string error;
        std::string lock_path = watch_lock_path(key, std::getenv("XDG_RUNTIME_DIR"), getuid());
        WatchLock lock = take_watch_lock(lock_path, &error);
        if (lock == WATCH_LOCK_TAKEN) {
            // Leaves out the kind in front of the first colon: "x11::0" is shown as ":0".
            return failure_said(
                TOOL, "another ashfly-idle watches this session already (" + key.substr(key.find(':') + 1) + ")");
        }
        if (lock == WATCH_LOCK_FAILED) {
            return failure_said(TOOL, error);
        }
    }
    // What a locker forks off and leaves comes to the watch, so the lock
    // counts as up until all of it has ended.
    if (!options.locker.empty()) {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    Watch watch = {};
    watch.options = options;
    watch.state = initial_watch_state();
    watch.saver = saver_program(own_program_path());
    std::string error;
    if (open_idle_session(options.after, &watch.session, &error)) {
        return failure_said(TOOL, error);
    }
    watch.config = {static_cast<double>(options.after), static_cast<double>(options.lock_after), LOCK_NONE};
    if (options.lock_after > 0) {
        if (!options.locker.empty()) {
            watch.config.lock = LOCK_COMMAND;
        } else if (!idle_session_desktop_lock(watch.session).empty()) {
            watch.config.lock = LOCK_DESKTOP;
        } else {
            // A missing lock does not stop the watch: config.lock stays LOCK_NONE and the saver
            // runs without one.
            say("--lock-after: no lock was found (no org.gnome.ScreenSaver or org.freedesktop.ScreenSaver lock "
                "on the session bus): give --locker COMMAND, such as 'swaylock -f' or xsecurelock; the saver "
                "runs unlocked");
        }
    }
    std::string warning = gnome_blank_warning(gnome_blank_seconds(watch.session), options.after);
    if (!warning.empty()) {
        say(warning);
    }
    say(start_line(watch));

    int status = 0;
    bool ending = false;
    std::vector<IdleNews> news;
    while (!ending) {
        news.clear();
        wait_idle_session(watch.session, timeout_ms(watch, seconds_now()), signals, &news);
        for (const IdleNews& item : news) {
            if (item.kind == NEWS_LOST) {
                say(item.text);
                status = 1;
                // The rest of this pass still runs, then the loop ends with status 1.
                ending = true;
            } else if (item.kind == NEWS_SERVICE_TAKEN) {
                say(item.text);
            } else {
                if (item.kind == NEWS_DESKTOP_LOCK_FAILED) {
                    // Kept before the step, which may print it through act.
                    watch.lock_failure = item.text;
                }
                step(&watch, event_of(item));
            }
        }
        signalfd_siginfo received;
        bool children_ended = false;
        while (read(signals, &received, sizeof received) == static_cast<ssize_t>(sizeof received)) {
            if (received.ssi_signo == SIGCHLD) {
                children_ended = true;
            } else {
                ending = true;
            }
        }
        if (children_ended) {
            // Done ahead of the keyboard look: a locker that has just failed has by then taken the
            // lock out of LOCK_STARTING, and a keyboard held by some other program cannot pass for
            // its success.
            take_ended_children(&watch);
        }
        bool looking =
            watch.state.lock == LOCK_STARTING && watch.config.lock == LOCK_COMMAND && watch.keyboard_before == 0;
        if (looking && idle_session_keyboard_held(watch.session) == 1) {
            step(&watch, {EVENT_LOCKER_HOLDS_INPUT, 0, false});
        }
        // Runs on every pass, so a wait that ended only because its time was up still gets the due
        // deadlines handled.
        step(&watch, {EVENT_TIME, 0, false});
    }
    // A lock stays as it is: ending the watch must not unlock the session.
    end_saver_for_good(&watch);
    close_idle_session(watch.session);
    return status;
}
