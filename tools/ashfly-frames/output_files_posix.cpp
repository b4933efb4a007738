// The tool's file services on a POSIX system.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>

#include "output_files.h"

namespace {

std::string reason(const std::string& what, int error_number) {
    return what + ": " + std::strerror(error_number);
}

// The temporary files not yet committed or discarded, in plain memory that a
// signal handler may read: a slot is in use while its first byte is not 0.
const int PENDING_SLOTS = 8;
char pending[PENDING_SLOTS][PATH_MAX];

// Signals are held while a slot changes, so the handler never sees half a name.
struct SignalsHeld {
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &saved);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved, nullptr); }
    sigset_t saved;
};

void remember_pending(const std::string& temporary) {
    SignalsHeld held;
    for (char* slot : pending) {
        if (slot[0] == '\0' && temporary.size() < PATH_MAX) {
            std::memcpy(slot, temporary.c_str(), temporary.size() + 1);
            return;
        }
    }
}

void forget_pending(const std::string& temporary) {
    SignalsHeld held;
    for (char* slot : pending) {
        if (slot[0] != '\0' && temporary == slot) {
            slot[0] = '\0';
            return;
        }
    }
}

// Headroom left free besides the outputs, for the file system's own use and
// whatever else is writing.
const unsigned long long SPARE_BYTES = 64ull << 20;

std::string megabytes(unsigned long long bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

}  // namespace

bool begin_file(const std::string& path, PendingFile* file, std::string* error) {
    file->stream = nullptr;
    file->path = path;
    file->temporary.clear();
    // A device or a pipe (/dev/stdout, a fifo) cannot be replaced by a
    // rename; it takes the bytes as they come.
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (S_ISDIR(status.st_mode)) {
            *error = "cannot write " + path + ": it is a directory";
            return true;
        }
        file->stream = std::fopen(path.c_str(), "wb");
        if (file->stream == nullptr) {
            *error = reason("cannot write " + path, errno);
            return true;
        }
        return false;
    }
    // A dot file beside the final one, so the rename stays on one file system.
    std::string::size_type slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    file->temporary = directory + "." + base + ".XXXXXX";
    int descriptor;
    {
        // Made and remembered at once, so a signal between the two cannot
        // leave the file behind.
        SignalsHeld held;
        descriptor = mkstemp(&file->temporary[0]);
        if (descriptor >= 0) {
            remember_pending(file->temporary);
        }
    }
    if (descriptor < 0) {
        *error = reason("cannot write " + path, errno);
        file->temporary.clear();
        return true;
    }
    // mkstemp makes the file 0600; the output is an ordinary file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    file->stream = fdopen(descriptor, "wb");
    if (file->stream == nullptr) {
        *error = reason("cannot write " + path, errno);
        close(descriptor);
        unlink(file->temporary.c_str());
        forget_pending(file->temporary);
        file->temporary.clear();
        return true;
    }
    return false;
}

bool commit_file(PendingFile* file, std::string* error) {
    bool failed = std::ferror(file->stream) != 0;
    int saved = failed ? EIO : 0;
    if (std::fflush(file->stream) != 0 && !failed) {
        failed = true;
        saved = errno;
    }
    if (std::fclose(file->stream) != 0 && !failed) {
        failed = true;
        saved = errno;
    }
    file->stream = nullptr;
    if (!failed && !file->temporary.empty() && std::rename(file->temporary.c_str(), file->path.c_str()) != 0) {
        failed = true;
        saved = errno;
    }
    if (failed) {
        *error = reason("cannot write " + file->path, saved);
        if (!file->temporary.empty()) {
            unlink(file->temporary.c_str());
        }
    }
    forget_pending(file->temporary);
    file->temporary.clear();
    return failed;
}

void discard_file(PendingFile* file) {
    if (file->stream) {
        std::fclose(file->stream);
        file->stream = nullptr;
    }
    if (!file->temporary.empty()) {
        unlink(file->temporary.c_str());
        forget_pending(file->temporary);
        file->temporary.clear();
    }
}

void remove_pending_files() {
    for (char* slot : pending) {
        if (slot[0] != '\0') {
            unlink(slot);
        }
    }
}

bool lacks_room(const std::vector<SpaceNeed>& needs, std::string* error) {
    struct FileSystem {
        dev_t device;
        std::string directory;
        unsigned long long bytes;
    };
    std::vector<FileSystem> file_systems;
    for (const SpaceNeed& need : needs) {
        struct stat status;
        std::string directory = need.path;
        bool exists = stat(need.path.c_str(), &status) == 0;
        if (exists && !S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
            continue;  // a device or a pipe takes the bytes as they come
        }
        if (!exists || !S_ISDIR(status.st_mode)) {
            std::string::size_type slash = need.path.rfind('/');
            directory = slash == std::string::npos ? "." : slash == 0 ? "/" : need.path.substr(0, slash);
            if (stat(directory.c_str(), &status) != 0) {
                continue;  // the write itself will say what is wrong
            }
        }
        bool counted = false;
        for (FileSystem& known : file_systems) {
            if (known.device == status.st_dev) {
                known.bytes += need.bytes;
                counted = true;
            }
        }
        if (!counted) {
            file_systems.push_back({status.st_dev, directory, need.bytes});
        }
    }
    for (const FileSystem& file_system : file_systems) {
        struct statvfs space;
        if (statvfs(file_system.directory.c_str(), &space) != 0) {
            continue;
        }
        unsigned long long free_bytes =
            static_cast<unsigned long long>(space.f_bavail) * static_cast<unsigned long long>(space.f_frsize);
        if (file_system.bytes + SPARE_BYTES > free_bytes) {
            *error = "this run needs up to " + megabytes(file_system.bytes) + " in " + file_system.directory +
                     " and only " + megabytes(free_bytes) + " are free there; use --every or fewer --passes";
            return true;
        }
    }
    return false;
}

bool ensure_directory(const std::string& path, std::string* error) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return false;
        }
        *error = "cannot write into " + path + ": not a directory";
        return true;
    }
    if (mkdir(path.c_str(), 0777) != 0) {
        *error = reason("cannot make the directory " + path, errno);
        return true;
    }
    return false;
}

bool stderr_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}
