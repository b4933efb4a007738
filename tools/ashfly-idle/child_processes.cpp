/*
 * Starts the saver or a locker command as a separate process, works out which saver program to
 * run, and checks /proc for other children of this process. Both starters go through spawn, which
 * hands back the pid without waiting, so reaping the child is left to the caller.
 */
#include "child_processes.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

// Spawns argv[0] (looked up on PATH when it has no slash) in a new process
// group. True on failure.
bool spawn(const std::vector<const char*>& argv, pid_t* pid, std::string* error) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // A signal mask and ignored signals both survive an exec. The empty mask and the defaults
    // below keep the child from inheriting signals that this process has blocked or ignored.
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal_number : {SIGCHLD, SIGHUP, SIGINT, SIGTERM, SIGPIPE}) {
        sigaddset(&defaults, signal_number);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 means a new group numbered by the child's own pid, so a signal sent to -pid reaches
    // the child and whatever it starts in that group.
    posix_spawnattr_setpgroup(&attributes, 0);
    // Each attribute set above takes effect only if its flag is given here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> words;
    for (const char* word : argv) {
        words.push_back(const_cast<char*>(word));
    }
    words.push_back(nullptr);
    // These calls return the error number instead of setting errno, hence strerror(failed) below.
    int failed = std::strchr(argv[0], '/') != nullptr
                     ? posix_spawn(pid, argv[0], nullptr, &attributes, words.data(), environ)
                     : posix_spawnp(pid, argv[0], nullptr, &attributes, words.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        *error = std::string("cannot start ") + argv[0] + ": " + std::strerror(failed);
        return true;
    }
    return false;
}

}  // namespace

std::string own_program_path() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "";
    }
    return std::string(path, static_cast<std::size_t>(length));
}

// For /opt/x/ashfly-idle it tries /opt/x/ashfly. The bare name returned otherwise has no slash,
// which makes spawn search PATH.
std::string saver_program(const std::string& own_program) {
    std::string::size_type slash = own_program.rfind('/');
    if (slash != std::string::npos) {
        std::string beside = own_program.substr(0, slash + 1) + "ashfly";
        if (access(beside.c_str(), X_OK) == 0) {
            return beside;
        }
    }
    return "ashfly";
}

bool start_saver_process(const std::string& program, pid_t* pid, std::string* error) {
    return spawn({program.c_str(), "/s"}, pid, error);
}

// The pid is that of the shell, which leads the new process group.
bool start_locker_process(const std::string& command, pid_t* pid, std::string* error) {
    return spawn({"/bin/sh", "-c", command.c_str()}, pid, error);
}

// Only direct children count, including one that has exited but is not yet reaped, as its state is
// read but not tested. An unreadable /proc gives false.
bool has_children_besides(pid_t except) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return false;
    }
    pid_t self = getpid();
    bool found = false;
    while (dirent* entry = found ? nullptr : readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        // Skips names that are not wholly a number, such as self, as well as the excepted child.
        if (pid <= 0 || *end != '\0' || pid == except) {
            continue;
        }
        std::string stat_path = std::string("/proc/") + entry->d_name + "/stat";
        FILE* file = std::fopen(stat_path.c_str(), "r");
        // A process may end between the listing and this open, so a failure just moves on to the
        // next.
        if (file == nullptr) {
            continue;
        }
        char line[512];
        std::size_t length = std::fread(line, 1, sizeof line - 1, file);
        std::fclose(file);
        line[length] = '\0';
        // "pid (name) state ppid ...", where the name may hold anything.
        const char* close = std::strrchr(line, ')');
        // Parsing starts after the last parenthesis, so "42 (a) b) S 7" still gives state S and
        // parent 7.
        char state = 0;
        long parent = 0;
        found = close != nullptr && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 && parent == self;
    }
    closedir(proc);
    return found;
}
