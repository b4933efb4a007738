// KERNEL file services over POSIX: just what replacing a small file whole
// needs (create, write, sync, close, rename over, delete) and the thread's
// last error. A handle is the file descriptor plus one, so that no open file
// is ever the null handle.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32.h"

namespace {

DWORD last_error = ERROR_SUCCESS;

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
    case EFBIG:
    case EDQUOT:
        return ERROR_DISK_FULL;
    default:
        return ERROR_WRITE_FAULT;
    }
}

BOOL fail_with_errno() {
    last_error = error_from_errno(errno);
    return FALSE;
}

int descriptor_of(HANDLE file) {
    if (file == nullptr || file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    return static_cast<int>(reinterpret_cast<std::intptr_t>(file) - 1);
}

// Makes a finished rename survive a crash: the directory entry itself is
// synced, as Windows does for MOVEFILE_WRITE_THROUGH.
bool sync_directory_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    std::string directory = slash == nullptr
                                ? std::string(".")
                                : std::string(path, slash == path ? 1 : static_cast<std::size_t>(slash - path));
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool synced = fsync(fd) == 0;
    int saved = errno;
    close(fd);
    errno = saved;
    return synced;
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
    int flags = O_CLOEXEC;
    bool reads = (access & GENERIC_READ) != 0;
    bool writes = (access & GENERIC_WRITE) != 0;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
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
    int fd;
    do {
        fd = open(path, flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail_with_errno();
        return INVALID_HANDLE_VALUE;
    }
    last_error = ERROR_SUCCESS;
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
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
    if ((flags & MOVEFILE_WRITE_THROUGH) && !sync_directory_of(replacement)) {
        return fail_with_errno();
    }
    last_error = ERROR_SUCCESS;
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR path) {
    if (path == nullptr) {
        last_error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    return unlink(path) == 0 ? TRUE : fail_with_errno();
}
