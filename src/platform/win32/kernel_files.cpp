// KERNEL file services over POSIX: just what reading a small file and
// replacing it whole needs (open, read, write, sync, cut, close, rename over,
// delete, make a directory, resolve links) and the thread's last error with
// its text. A handle is the file descriptor plus one, so that no open file is
// ever the null handle.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32.h"

namespace {

DWORD last_error = ERROR_SUCCESS;
// The last error that came from errno, with the errno it came from, so that
// its text is the system's own even after later calls succeeded.
DWORD errno_error = ERROR_SUCCESS;
int errno_of_error = 0;

DWORD error_from_errno(int error) {
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case EXDEV:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    default:
        return ERROR_WRITE_FAULT;
    }
}

BOOL fail_with_errno() {
    last_error = error_from_errno(errno);
    errno_error = last_error;
    errno_of_error = errno;
    return FALSE;
}

// What a handle may stand for: a regular file, as on Windows, where a
// directory cannot be opened as a file and a pipe or a device would not be
// taken for one. A pipe without a writer would block a reader forever.
bool is_regular(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The text of an error code that did not come from errno: the words of the
// errno that gives it.
int errno_for_error(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
        return ENOMEM;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_WRITE_FAULT:
        return EIO;
    default:
        return 0;
    }
}

int descriptor_of(HANDLE file) {
    if (file == nullptr || file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    return static_cast<int>(reinterpret_cast<std::intptr_t>(file) - 1);
}

// Makes a finished rename survive a crash: the directory entry itself is
// synced, as Windows does for MOVEFILE_WRITE_THROUGH. Best effort: once the
// rename is done the file holds its new bytes, and a directory that cannot be
// opened or synced (no read access, an I/O error) changes nothing a caller
// could act on, so it is not reported as a failed move.
void sync_directory_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    std::string directory = slash == nullptr
                                ? std::string(".")
                                : std::string(path, slash == path ? 1 : static_cast<std::size_t>(slash - path));
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Windows refuses to write, replace or rename over a file with the read-only
// attribute, whoever asks. Here a regular file stands for one when nobody may
// write it (mode 0444, which does not stop root) or when the caller may not.
bool is_read_only(const char* path, bool follow_links) {
    struct stat info;
    if ((follow_links ? stat(path, &info) : lstat(path, &info)) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0;
}

BOOL refuse_read_only() {
    errno = EACCES;
    return fail_with_errno();
}

}  // namespace

DWORD WINAPI GetLastError(void) {
    return last_error;
}

void WINAPI SetLastError(DWORD error) {
    last_error = error;
}

DWORD WINAPI GetCurrentProcessId(void) {
    return static_cast<DWORD>(getpid());
}

// New files get 0644 less the umask, as fopen would give them.
HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE) {
    if (path == nullptr) {
        last_error = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    // Non-blocking, so that a pipe opens at once and is then refused.
    int flags = O_CLOEXEC | O_NONBLOCK;
    bool reads = (access & GENERIC_READ) != 0;
    bool writes = (access & GENERIC_WRITE) != 0;
    // Without access the handle only names the file (for
    // GetFinalPathNameByHandleA), so an unreadable file opens too.
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : reads ? O_RDONLY : O_PATH;
    switch (disposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    default:
        last_error = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    if (writes && disposition != CREATE_NEW && is_read_only(path, true)) {
        refuse_read_only();
        return INVALID_HANDLE_VALUE;
    }
    int fd;
    do {
        fd = open(path, flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A pipe without a reader refuses a writer; it is not a file either.
        if (errno == ENXIO) {
            errno = EACCES;
        }
        fail_with_errno();
        return INVALID_HANDLE_VALUE;
    }
    if (!is_regular(fd)) {
        close(fd);
        errno = EACCES;
        fail_with_errno();
        return INVALID_HANDLE_VALUE;
    }
    if ((flags & O_PATH) == 0) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    last_error = ERROR_SUCCESS;
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
}

// TRUE with *read 0 at the end of the file.
BOOL WINAPI ReadFile(HANDLE file, LPVOID bytes, DWORD count, LPDWORD read_count, LPOVERLAPPED) {
    int fd = descriptor_of(file);
    if (read_count != nullptr) {
        *read_count = 0;
    }
    if (fd < 0) {
        last_error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    ssize_t done;
    do {
        done = read(fd, bytes, count);
    } while (done < 0 && errno == EINTR);
    if (done < 0) {
        return fail_with_errno();
    }
    if (read_count != nullptr) {
        *read_count = static_cast<DWORD>(done);
    }
    return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE file) {
    int fd = descriptor_of(file);
    if (fd < 0) {
        last_error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(fd, position) != 0) {
        return fail_with_errno();
    }
    return TRUE;
}

// Writes everything or reports failure; *written says how much reached the file.
BOOL WINAPI WriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED) {
    int fd = descriptor_of(file);
    if (written != nullptr) {
        *written = 0;
    }
    if (fd < 0) {
        last_error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    const char* next = static_cast<const char*>(bytes);
    DWORD left = count;
    while (left > 0) {
        ssize_t done = write(fd, next, left);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail_with_errno();
        }
        next += done;
        left -= static_cast<DWORD>(done);
        if (written != nullptr) {
            *written += static_cast<DWORD>(done);
        }
    }
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE file) {
    int fd = descriptor_of(file);
    if (fd < 0) {
        last_error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return fsync(fd) == 0 ? TRUE : fail_with_errno();
}

BOOL WINAPI CloseHandle(HANDLE object) {
    int fd = descriptor_of(object);
    if (fd < 0) {
        last_error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    // The descriptor is gone after close even when it reports an error, so
    // close is never repeated.
    return close(fd) == 0 ? TRUE : fail_with_errno();
}

BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags) {
    if (existing == nullptr || replacement == nullptr) {
        last_error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        if (is_read_only(replacement, false)) {
            return refuse_read_only();
        }
        if (rename(existing, replacement) != 0) {
            return fail_with_errno();
        }
    } else {
        // link fails when the name is taken, so nothing is replaced.
        if (link(existing, replacement) != 0) {
            return fail_with_errno();
        }
        if (unlink(existing) != 0) {
            return fail_with_errno();
        }
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        sync_directory_of(replacement);
    }
    last_error = ERROR_SUCCESS;
    return TRUE;
}

BOOL WINAPI ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD, LPVOID, LPVOID) {
    if (replaced == nullptr || replacement == nullptr || backup != nullptr) {
        last_error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    struct stat info;
    if (stat(replaced, &info) != 0) {
        return fail_with_errno();
    }
    if (is_read_only(replaced, true)) {
        return refuse_read_only();
    }
    if (chmod(replacement, info.st_mode & 07777) != 0 || rename(replacement, replaced) != 0) {
        return fail_with_errno();
    }
    sync_directory_of(replaced);
    last_error = ERROR_SUCCESS;
    return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (path == nullptr) {
        last_error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    if (mkdir(path, 0700) != 0) {
        fail_with_errno();
        if (errno == EEXIST) {
            last_error = errno_error = ERROR_ALREADY_EXISTS;
        } else if (errno == ENOENT) {
            last_error = errno_error = ERROR_PATH_NOT_FOUND;
        }
        return FALSE;
    }
    last_error = ERROR_SUCCESS;
    return TRUE;
}

DWORD WINAPI GetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD) {
    int fd = descriptor_of(file);
    if (fd < 0) {
        last_error = ERROR_INVALID_HANDLE;
        return 0;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::string target(256, '\0');
    for (;;) {
        ssize_t length = readlink(link, &target[0], target.size());
        if (length < 0) {
            fail_with_errno();
            return 0;
        }
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    if (path == nullptr || size <= target.size()) {
        return static_cast<DWORD>(target.size() + 1);
    }
    std::memcpy(path, target.c_str(), target.size() + 1);
    last_error = ERROR_SUCCESS;
    return static_cast<DWORD>(target.size());
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID, DWORD message_id, DWORD, LPSTR buffer, DWORD size, void*) {
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr || size == 0) {
        last_error = ERROR_INVALID_PARAMETER;
        return 0;
    }
    int error_number = message_id == errno_error && errno_of_error != 0 ? errno_of_error : errno_for_error(message_id);
    if (error_number == 0) {
        std::snprintf(buffer, size, "error %lu", static_cast<unsigned long>(message_id));
    } else {
        std::snprintf(buffer, size, "%s", std::strerror(error_number));
    }
    return static_cast<DWORD>(std::strlen(buffer));
}

BOOL WINAPI DeleteFileA(LPCSTR path) {
    if (path == nullptr) {
        last_error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    return unlink(path) == 0 ? TRUE : fail_with_errno();
}
