// The tool's file services on a POSIX system.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>

#include "output_files.h"
#include "platform/process/standard_descriptors.h"

namespace {

std::string reason(const std::string& what, int error_number) {
    return what + ": " + std::strerror(error_number);
}

// The temporary files not yet committed or discarded, and the directory the
// tool made, in plain memory that a signal handler may read: a slot is in use
// while its first byte is not 0.
const int PENDING_SLOTS = 8;
// Static storage starts as zeros, so each slot begins free, and an empty made_directory likewise
// means that no directory has been recorded.
char pending[PENDING_SLOTS][PATH_MAX];
char made_directory[PATH_MAX];

// Signals are held while a slot changes, so the handler never sees half a name.
struct SignalsHeld {
    // The mask found here is put back on destruction, rather than everything being unblocked, so
    // holds can nest: begin_file holds signals around remember_pending, whose own hold ends
    // without letting any through early.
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
        // The strict length test leaves room for the terminating zero that is copied along with
        // the name.
        if (slot[0] == '\0' && temporary.size() < PATH_MAX) {
            std::memcpy(slot, temporary.c_str(), temporary.size() + 1);
            return;
        }
    }
}

void forget_pending(const std::string& temporary) {
    SignalsHeld held;
    for (char* slot : pending) {
        // Free slots are passed over first, so the empty name that commit_file passes for a
        // straight-through output matches nothing and changes nothing.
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
    // Rounds up, so a small need never shows as 0: 1 byte gives 1 MiB, 1048576 bytes still give 1
    // MiB, and 1048577 give 2 MiB.
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

// The directory part of a path ("." for a bare name, "/" for the root's
// entries) and the last part.
std::string directory_of(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    // For example, "log" gives ".", "/log" gives "/", and "out/log" gives "out".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A name inside a directory, without a doubled slash after the root.
std::string joined(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string name_of(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Digits only, at least one, as a descriptor number.
int descriptor_number(const std::string& digits) {
    // Nine digits reach at most 999999999, which a 32-bit int holds, so the loop below cannot
    // overflow.
    if (digits.empty() || digits.size() > 9) {
        return -1;
    }
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

// The target of path's links, or path itself when they cannot be followed.
std::string target_or_path(const std::string& path) {
    std::string target;
    std::string ignored;
    // link_target returns true on failure, hence the order of the two results; its message is
    // dropped because callers here only need a best name to examine.
    return link_target(path, &target, &ignored) ? path : target;
}

// Opens an output that cannot be replaced by a rename: an inherited descriptor or something like a
// fifo or device. As with the other operations here that take an error string, true means failure,
// with the message in *error. file->temporary stays empty, which is how commit_file knows there is
// nothing to rename.
bool open_straight_through(const std::string& path, const std::string& target, PendingFile* file, std::string* error) {
    int descriptor;
    int named = named_descriptor(target);
    if (standard_descriptor_was_closed(named)) {
        const char* names[] = {"standard input", "standard output", "standard error"};
        *error = "cannot write " + path + ": " + names[named] + " is closed";
        return true;
    }
    if (named >= 0) {
        int flags = fcntl(named, F_GETFL);
        if (flags < 0) {
            *error = reason("cannot write " + path, errno);
            return true;
        }
        // The access mode is a field, not a set of flags, and O_RDONLY is 0 on common systems, so
        // it must be masked out and compared rather than tested as a bit.
        if ((flags & O_ACCMODE) == O_RDONLY) {
            *error = "cannot write " + path + ": descriptor " + std::to_string(named) + " is open for reading only";
            return true;
        }
        // Works on a copy, so the fclose in commit_file or discard_file closes the copy and leaves
        // the caller's descriptor open. Starting at 3 keeps the copy out of the standard
        // descriptors' numbers.
        descriptor = fcntl(named, F_DUPFD_CLOEXEC, 3);
    } else {
        // A fifo's open waits for its reader, which then gets every byte.
        descriptor = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (descriptor < 0) {
        *error = reason("cannot write " + path, errno);
        return true;
    }
    file->stream = fdopen(descriptor, "wb");
    if (file->stream == nullptr) {
        *error = reason("cannot write " + path, errno);
        // The stream never took ownership of the descriptor, so it has to be closed here; the
        // message is built first because close may change errno.
        close(descriptor);
        return true;
    }
    return false;
}

}  // namespace

// Maps the names that stand for an already open descriptor to its number, and gives -1 for any
// other path. A malformed number, as in "/dev/fd/3x", also gives -1 and is then treated as an
// ordinary path.
int named_descriptor(const std::string& path) {
    if (path == "-" || path == "/dev/stdout") {
        return 1;
    }
    if (path == "/dev/stdin") {
        return 0;
    }
    if (path == "/dev/stderr") {
        return 2;
    }
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        std::string::size_type length = std::strlen(prefix);
        if (path.compare(0, length, prefix) == 0) {
            return descriptor_number(path.substr(length));
        }
    }
    return -1;
}

// Follows links by hand so that the result is the name a new file would have to take, even when
// the last link points at nothing yet. A path that does not exist is therefore a success, returned
// as it stands.
bool link_target(const std::string& path, std::string* target, std::string* error) {
    std::string at = path;
    // As many links as the kernel itself follows before it gives up.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat status;
        // Descriptor names are tested before lstat because systems such as Linux make /dev/stdout
        // a link itself; following it would lose the descriptor number.
        if (named_descriptor(at) >= 0 || lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            *target = at;
            return false;
        }
        std::string text(PATH_MAX, '\0');
        ssize_t length = readlink(at.c_str(), &text[0], text.size());
        if (length < 0) {
            *error = reason("cannot follow the link " + path, errno);
            return true;
        }
        // readlink writes no terminating zero, so its returned length is what cuts the buffer down
        // to the link's text.
        text.resize(static_cast<std::size_t>(length));
        // A relative link counts from the directory holding it: "out/latest" pointing to "run1"
        // becomes "out/run1". A bare name needs no directory put before it.
        at = text[0] == '/' || at.find('/') == std::string::npos ? text : joined(directory_of(at), text);
    }
    *error = reason("cannot follow the link " + path, ELOOP);
    return true;
}

bool writes_straight_through(const std::string& path) {
    std::string target = target_or_path(path);
    struct stat status;
    // A missing path and a regular file both give false and go through a temporary file.
    // Directories give false too, so callers have to deal with them separately, as begin_file and
    // lacks_room do.
    return named_descriptor(target) >= 0 ||
           (stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode));
}

// Prepares the stream the caller writes to, to be ended by commit_file or discard_file. Until the
// commit renames the temporary file, an existing target keeps its old contents. The links are
// resolved first, so the rename replaces the file a link points to and not the link.
bool begin_file(const std::string& path, PendingFile* file, std::string* error) {
    file->stream = nullptr;
    file->path = path;
    file->temporary.clear();
    if (link_target(path, &file->target, error)) {
        return true;
    }
    struct stat status;
    if (named_descriptor(file->target) < 0 && stat(file->target.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        *error = "cannot write " + path + ": it is a directory";
        return true;
    }
    if (writes_straight_through(file->target)) {
        return open_straight_through(path, file->target, file, error);
    }
    // A dot file beside the final one, so the rename stays on one file system.
    std::string hidden = "." + name_of(file->target) + ".XXXXXX";
    // The target "out/log.txt" gives "out/.log.txt.XXXXXX"; mkostemp then overwrites the X's in
    // this very string, so it afterwards holds the real name.
    file->temporary = file->target.find('/') == std::string::npos ? hidden : joined(directory_of(file->target), hidden);
    int descriptor;
    {
        // Made and remembered at once, so a signal between the two cannot
        // leave the file behind.
        SignalsHeld held;
        descriptor = mkostemp(&file->temporary[0], O_CLOEXEC);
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
    // umask can be read only by setting it, so the old value is put back at once. With a mask of
    // 022 the file ends up 0644.
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    file->stream = fdopen(descriptor, "wb");
    if (file->stream == nullptr) {
        *error = reason("cannot write " + path, errno);
        close(descriptor);
        // The file is unlinked before it is forgotten, so a signal between the two still finds the
        // name in its slot.
        unlink(file->temporary.c_str());
        forget_pending(file->temporary);
        file->temporary.clear();
        return true;
    }
    return false;
}

// Finishes the output and moves it into place; the stream is gone afterwards whether or not this
// succeeds. Only the first failure is reported, so a later step cannot replace its errno.
bool commit_file(PendingFile* file, std::string* error) {
    bool failed = std::ferror(file->stream) != 0;
    // An error flagged by an earlier write has left no dependable errno, so EIO stands in for it.
    int saved = failed ? EIO : 0;
    if (std::fflush(file->stream) != 0 && !failed) {
        failed = true;
        saved = errno;
    }
    // Closing can report a write error of its own, so it comes before the rename: a file that
    // failed here must not replace the target.
    if (std::fclose(file->stream) != 0 && !failed) {
        failed = true;
        saved = errno;
    }
    file->stream = nullptr;
    if (!failed && !file->temporary.empty() && std::rename(file->temporary.c_str(), file->target.c_str()) != 0) {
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

// Does nothing after commit_file or a failed begin_file, since both leave the stream null and
// temporary empty. Bytes already sent straight through cannot be taken back.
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

// Meant to be callable from a signal handler: it reads only the plain slots and calls unlink, and
// leaves the slots as they are.
void remove_pending_files() {
    for (char* slot : pending) {
        if (slot[0] != '\0') {
            unlink(slot);
        }
    }
}

// An existing output is known by device and inode with an empty name, so hard links and different
// spellings agree. One not yet made is known by its directory's device and inode plus its last
// name. If even the directory is missing, the zeros and the whole target remain, and only equal
// spellings match.
OutputIdentity output_identity(const std::string& path) {
    std::string target = target_or_path(path);
    OutputIdentity identity = {0, 0, target, false};
    struct stat status;
    int named = named_descriptor(target);
    bool exists = named >= 0 ? fstat(named, &status) == 0 : stat(target.c_str(), &status) == 0;
    if (exists) {
        struct stat null_device;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.name.clear();
        identity.discards =
            S_ISCHR(status.st_mode) && stat("/dev/null", &null_device) == 0 && status.st_rdev == null_device.st_rdev;
    } else if (named < 0 && stat(directory_of(target).c_str(), &status) == 0) {
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.name = name_of(target);
    }
    return identity;
}

bool same_output(const OutputIdentity& a, const OutputIdentity& b) {
    // Outputs sent to the null device never count as the same, as nothing written there can
    // collide.
    return !a.discards && !b.discards && a.device == b.device && a.inode == b.inode && a.name == b.name;
}

bool output_is_in_directory(const OutputIdentity& identity, const std::string& directory, const std::string& name) {
    struct stat status;
    // An empty name marks an output that existed when identified, so the entry itself is compared;
    // otherwise the directory and the name are.
    if (identity.name.empty()) {
        return stat(joined(directory, name).c_str(), &status) == 0 && status.st_dev == identity.device &&
               status.st_ino == identity.inode;
    }
    return identity.name == name && stat(directory.c_str(), &status) == 0 && status.st_dev == identity.device &&
           status.st_ino == identity.inode;
}

// Adds up the needs per file system, because outputs on one device share its free space. Needs of
// 100 and 50 MiB on one device require 150 + 64 = 214 MiB free; exactly 214 passes. Returns true
// when some file system falls short.
bool lacks_room(const std::vector<SpaceNeed>& needs, std::string* error) {
    struct FileSystem {
        dev_t device;
        std::string directory;
        unsigned long long bytes;
    };
    std::vector<FileSystem> file_systems;
    for (const SpaceNeed& need : needs) {
        struct stat status;
        std::string target = target_or_path(need.path);
        if (writes_straight_through(target)) {
            continue;  // a device or a pipe takes the bytes as they come
        }
        std::string directory = target;
        // Either way status ends up describing the directory, whose device the grouping below
        // relies on. A need may name a directory or a file in one.
        if (stat(target.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            directory = directory_of(target);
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
        // /proc and /sys have no blocks to count; their writes say themselves
        // what they refuse.
        if (statvfs(file_system.directory.c_str(), &space) != 0 || space.f_blocks == 0) {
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

// Makes one level only, so the parent must exist. A directory that was already there is not
// recorded, and so remove_made_directory will not touch it.
bool ensure_directory(const std::string& path, std::string* error) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return false;
        }
        *error = "cannot write into " + path + ": not a directory";
        return true;
    }
    // Held from mkdir to the copy, so a signal cannot arrive when the directory exists but is not
    // yet recorded.
    SignalsHeld held;
    if (mkdir(path.c_str(), 0777) != 0) {
        *error = reason("cannot make the directory " + path, errno);
        return true;
    }
    if (path.size() < PATH_MAX) {
        std::memcpy(made_directory, path.c_str(), path.size() + 1);
    }
    return false;
}

// Call it after remove_pending_files: a temporary file still inside would make rmdir refuse.
void remove_made_directory() {
    if (made_directory[0] != '\0') {
        rmdir(made_directory);  // refused, and so kept, while it holds anything
    }
}

bool stderr_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}
