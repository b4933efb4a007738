// The tool's file services on a POSIX system.
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "output_files.h"

namespace {

std::string reason(const std::string& what, int error_number) {
    return what + ": " + std::strerror(error_number);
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
    int descriptor = mkstemp(&file->temporary[0]);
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
        file->temporary.clear();
    }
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
