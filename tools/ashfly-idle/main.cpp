// ashfly-idle: starts the ashfly screen saver when the session has been idle
// for a while, on GNOME, KDE, sway and X; writes or removes the autostart
// entry that runs it at login.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "ashfly_version.h"
#include "autostart_entry.h"
#include "child_processes.h"
#include "idle_options.h"
#include "platform/process/standard_descriptors.h"
#include "tool_answers.h"
#include "watch_run.h"

namespace {

const char TOOL[] = "ashfly-idle";

// The program as the entry and sway's line name it: its bare name where
// PATH leads to this very file, else its full path.
std::string program_for_login(const std::string& own) {
    // With its own path unknown there is nothing to compare a PATH entry with, so the bare name
    // has to do.
    if (own.empty()) {
        return "ashfly-idle";
    }
    const char* path = std::getenv("PATH");
    // An unset PATH is searched like an empty one: a single empty entry, which means the current
    // directory.
    std::string directories = path != nullptr ? path : "";
    // The test is <= so that an empty entry after a last colon gets its turn too: "/usr/bin:"
    // gives "/usr/bin" and then "".
    for (std::string::size_type start = 0; start <= directories.size();) {
        std::string::size_type end = directories.find(':', start);
        if (end == std::string::npos) {
            end = directories.size();
        }
        std::string directory = directories.substr(start, end - start);
        std::string candidate = (directory.empty() ? "." : directory) + "/ashfly-idle";
        // The first executable match decides and the search ends there, because that is the one a
        // lookup by bare name would run. If /usr/bin comes first and holds another ashfly-idle, a
        // watch in /usr/local/bin is named by its full path.
        if (access(candidate.c_str(), X_OK) == 0) {
            char* real = realpath(candidate.c_str(), nullptr);
            // realpath resolves symbolic links, so a link on PATH that leads to this program
            // counts as the same file. It gives null on failure, which counts as a different file
            // and which free accepts.
            bool same = real != nullptr && own == real;
            std::free(real);
            return same ? "ashfly-idle" : own;
        }
        start = end + 1;
    }
    return own;
}

// Writes the entry from the parsed options, then prints the line for sway made from the same
// program name and words, so both start the same watch. The watch itself is not started here.
int enable(const IdleOptions& options) {
    std::string path = autostart_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (path.empty()) {
        return failure_said(TOOL, "no place for the autostart entry: neither XDG_CONFIG_HOME nor HOME is set");
    }
    std::string program = program_for_login(own_program_path());
    std::vector<std::string> arguments = watch_arguments(options);
    std::string error;
    if (write_autostart_entry(path, autostart_entry_text(program, arguments), &error)) {
        return failure_said(TOOL, error);
    }
    return print_text(TOOL, "Wrote " + path +
                                ": GNOME, KDE and other XDG desktops start the watch at the next login.\n"
                                "sway runs no autostart entries: add this line to its config instead:\n  " +
                                sway_exec_line(program, arguments) + "\n");
}

// Removes the entry only; no running watch is looked for or signalled. An entry that was not there
// is reported as ordinary output, not as a failure.
int disable() {
    std::string path = autostart_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (path.empty()) {
        return failure_said(TOOL, "no autostart entry to remove: neither XDG_CONFIG_HOME nor HOME is set");
    }
    bool removed = false;
    std::string error;
    if (remove_autostart_entry(path, &removed, &error)) {
        return failure_said(TOOL, error);
    }
    return print_text(TOOL, removed ? "Removed " + path + "; a watch running now goes on until the session ends.\n"
                                    : "There is no autostart entry " + path + " to remove.\n");
}

}  // namespace

// The standard descriptors are seen to before anything else, so that no file opened later, such as
// the watch's lock, can land on 0, 1 or 2. The tasks that only print or edit the entry return from
// the switch; watching alone goes on to run_watch.
int main(int argc, char** argv) {
    // The saver it starts gets the same three.
    if (open_standard_descriptors(TOOL)) {
        return EXIT_FAILURE_SAID;
    }
    IdleOptions options;
    std::string error;
    if (parse_idle_options(argc, argv, &options, &error)) {
        return usage_error(TOOL, error);
    }
    switch (options.task) {
    case TASK_HELP:
        return print_text(TOOL, IDLE_USAGE);
    case TASK_VERSION:
        return print_text(TOOL, "ashfly-idle " ASHFLY_VERSION_STRING "\n");
    case TASK_ENABLE:
        return enable(options);
    case TASK_DISABLE:
        return disable();
    case TASK_WATCH:
        break;
    }
    return run_watch(options);
}
