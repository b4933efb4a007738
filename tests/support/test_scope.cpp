// Runs one test command in a scope of its own, so that a test leaves nothing
// behind and takes nothing from the user who runs it:
//   ashfly_test_scope COMMAND ARGS...
// tests/CMakeLists.txt puts it in front of every test's command.
//
// - A home of the test's own, removed afterwards: HOME and the XDG base
//   directories point into a fresh directory under $TMPDIR (else /tmp), and
//   XDG_RUNTIME_DIR to a private one beside it, so window managers, GTK and
//   Mesa keep their caches there and never reach the user's configuration
//   or desktop session.
// - No session bus: DBUS_SESSION_BUS_ADDRESS names a socket nobody listens
//   on, so nothing autolaunches a bus daemon that would outlive the test and
//   hold its output open; GTK's accessibility bridge and GSettings keep off
//   the bus too (NO_AT_BRIDGE, GSETTINGS_BACKEND=memory, GIO_USE_VFS=local).
// - No process outlives the command: this process is the subreaper of
//   everything the command starts, so whatever is left when the command ends
//   (a server, a daemon that detached itself) becomes its child and is ended,
//   SIGTERM first, then SIGKILL. Each one ended is named on stderr.
//
// The exit status is the command's; a command ended by a signal ends this
// process by the same signal, so ctest reports it as it would have.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t command_pid = 0;

// Signals that would end this process are passed on to the command, which
// then ends (or not) by its own rules; the clean-up still follows.
void pass_on(int signal_number) {
    if (command_pid > 0) {
        kill(command_pid, signal_number);
    }
}

void remove_tree(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        unlink(path.c_str());
        return;
    }
    // A test may have made a directory read-only.
    chmod(path.c_str(), 0700);
    if (DIR* dir = opendir(path.c_str())) {
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
        for (const std::string& name : names) {
            remove_tree(path + "/" + name);
        }
    }
    rmdir(path.c_str());
}

struct Child {
    pid_t pid;
    std::string name;
};

// This process's children, from /proc: every process of the test that is
// still there once its own parent has gone.
std::vector<Child> children() {
    std::vector<Child> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return found;
    }
    pid_t self = getpid();
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        std::string stat_path = std::string("/proc/") + entry->d_name + "/stat";
        FILE* file = std::fopen(stat_path.c_str(), "r");
        if (file == nullptr) {
            continue;
        }
        char line[1024];
        std::size_t length = std::fread(line, 1, sizeof line - 1, file);
        std::fclose(file);
        line[length] = '\0';
        // "pid (name) state ppid ...", where the name may hold anything.
        char* open = std::strchr(line, '(');
        char* close = std::strrchr(line, ')');
        char state = 0;
        long parent = 0;
        if (open == nullptr || close == nullptr || std::sscanf(close + 1, " %c %ld", &state, &parent) != 2) {
            continue;
        }
        if (parent == self) {
            found.push_back({static_cast<pid_t>(pid), std::string(open + 1, close)});
        }
    }
    closedir(proc);
    return found;
}

// Takes every child that has ended; true when none is left.
bool reap_all() {
    for (;;) {
        pid_t ended = waitpid(-1, nullptr, WNOHANG);
        if (ended > 0) {
            continue;
        }
        return ended < 0 && errno == ECHILD;
    }
}

// Ends whatever the command left running: SIGTERM, up to two seconds to go,
// then SIGKILL, until nothing is left (a process ended may leave children of
// its own, which come here in turn).
void end_what_is_left() {
    const int STEP_MS = 20;
    const int GRACE_STEPS = 100;
    // What the command was already stopping (a server sent SIGTERM as the
    // command ended) is given a moment to go before it counts as left.
    const int ENDING_STEPS = 25;
    for (int step = 0; step < ENDING_STEPS && !reap_all() && !children().empty(); ++step) {
        usleep(STEP_MS * 1000);
    }
    bool named = false;
    for (int round = 0; round < 50 && !reap_all(); ++round) {
        std::vector<Child> left = children();
        if (left.empty()) {
            usleep(STEP_MS * 1000);
            continue;
        }
        if (!named) {
            std::string names;
            for (const Child& child : left) {
                names += " " + child.name + " (" + std::to_string(child.pid) + ")";
            }
            std::fprintf(stderr, "ashfly_test_scope: the test left processes running, ended now:%s\n", names.c_str());
            named = true;
        }
        for (const Child& child : left) {
            kill(child.pid, SIGTERM);
            kill(child.pid, SIGCONT);
        }
        for (int step = 0; step < GRACE_STEPS && !reap_all() && !children().empty(); ++step) {
            usleep(STEP_MS * 1000);
        }
        for (const Child& child : children()) {
            kill(child.pid, SIGKILL);
        }
        usleep(STEP_MS * 1000);
    }
}

// A fresh directory under $TMPDIR or /tmp; empty when none can be made.
std::string make_scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/ashfly-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : std::string();
}

bool set_up_environment(const std::string& scratch) {
    std::string home = scratch + "/home";
    std::string runtime = scratch + "/runtime";
    if (mkdir(home.c_str(), 0700) != 0 || mkdir(runtime.c_str(), 0700) != 0) {
        return false;
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime + "/no-session-bus").c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("GIO_USE_VFS", "local", 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ashfly_test_scope COMMAND ARGS...\n");
        return 2;
    }
    std::string scratch = make_scratch();
    if (scratch.empty() || !set_up_environment(scratch)) {
        std::fprintf(stderr, "ashfly_test_scope: no scratch directory: %s\n", std::strerror(errno));
        if (!scratch.empty()) {
            remove_tree(scratch);
        }
        return 1;
    }
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::fprintf(stderr, "ashfly_test_scope: cannot collect the test's processes: %s\n", std::strerror(errno));
    }
    const int passed_on[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    for (int signal_number : passed_on) {
        std::signal(signal_number, pass_on);
    }
    command_pid = fork();
    if (command_pid == 0) {
        for (int signal_number : passed_on) {
            std::signal(signal_number, SIG_DFL);
        }
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "ashfly_test_scope: cannot run %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    if (command_pid < 0) {
        std::fprintf(stderr, "ashfly_test_scope: cannot start the test: %s\n", std::strerror(errno));
        status = 1 << 8;
    } else {
        for (;;) {
            int ended_status = 0;
            pid_t ended = waitpid(-1, &ended_status, 0);
            if (ended == command_pid) {
                status = ended_status;
                break;
            }
            if (ended < 0 && errno != EINTR) {
                status = 1 << 8;
                break;
            }
        }
    }
    command_pid = 0;
    end_what_is_left();
    remove_tree(scratch);
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
