// The 8-byte settings file: read and replaced whole through the Win32 file
// services.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32.h"
#include "settings/settings.h"

namespace {

const char SETTINGS_FILE_NAME[] = "/ashfly.ini";
const char WRITE_FAILED_TEXT[] = "could not write ashfly.ini file";
const char WRITE_FAILED_CAPTION[] = "error";
// Room after the settings path for ".<process id>-<n>.tmp".
const std::size_t TEMPORARY_SUFFIX_ROOM = 32;
const int TEMPORARY_NAME_TRIES = 100;

// The settings file's path in a heap buffer, or null when there is no Windows
// directory. The directory is taken as
// it comes, however long, and no separator is added or removed.
char* settings_path() {
    UINT needed = GetWindowsDirectoryA(nullptr, 0);
    if (needed == 0) {
        return nullptr;
    }
    std::size_t size = needed + sizeof SETTINGS_FILE_NAME;
    char* path = static_cast<char*>(std::malloc(size));
    if (path == nullptr) {
        return nullptr;
    }
    UINT length = GetWindowsDirectoryA(path, needed);
    if (length == 0 || length >= needed) {
        std::free(path);
        return nullptr;
    }
    std::memcpy(path + length, SETTINGS_FILE_NAME, sizeof SETTINGS_FILE_NAME);
    return path;
}

// One byte of the file into field: 255 when the file has ended or the read
// fails.
void store_byte(std::uint8_t* field, HANDLE file) {
    std::uint8_t byte = 0;
    DWORD got = 0;
    *field = ReadFile(file, &byte, 1, &got, nullptr) && got == 1 ? byte : 0xFF;
}

// Where the file's bytes really live: the final target of a symbolic link
// (kept by dotfile managers), so that a write replaces the target and leaves
// the link. The path itself when it names no file or cannot be resolved.
// *is_file says whether a regular file is there.
char* write_target(const char* path, bool* is_file) {
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    *is_file = file != INVALID_HANDLE_VALUE;
    char* target = nullptr;
    if (file != INVALID_HANDLE_VALUE) {
        DWORD needed = GetFinalPathNameByHandleA(file, nullptr, 0, FILE_NAME_NORMALIZED);
        target = needed == 0 ? nullptr : static_cast<char*>(std::malloc(needed));
        if (target != nullptr && GetFinalPathNameByHandleA(file, target, needed, FILE_NAME_NORMALIZED) >= needed) {
            std::free(target);
            target = nullptr;
        }
        CloseHandle(file);
    }
    if (target == nullptr) {
        std::size_t size = std::strlen(path) + 1;
        target = static_cast<char*>(std::malloc(size));
        if (target != nullptr) {
            std::memcpy(target, path, size);
        }
    }
    return target;
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// Makes the directory that holds path, and any missing above it. True on
// failure.
bool create_directory_of(char* path) {
    std::size_t end = std::strlen(path);
    while (end > 0 && !is_separator(path[end - 1])) {
        --end;
    }
    while (end > 1 && is_separator(path[end - 1])) {
        --end;
    }
    if (end <= 1) {
        return true;
    }
    char kept = path[end];
    path[end] = '\0';
    bool failed = !CreateDirectoryA(path, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS;
    if (failed && GetLastError() == ERROR_PATH_NOT_FOUND && !create_directory_of(path)) {
        failed = !CreateDirectoryA(path, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS;
    }
    path[end] = kept;
    return failed;
}

// A fresh file beside the settings file, under a name no one else uses;
// INVALID_HANDLE_VALUE when none can be made.
HANDLE create_temporary(const char* path, char* temporary, std::size_t size) {
    for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES; ++attempt) {
        std::snprintf(temporary, size, "%s.%lu-%d.tmp", path, static_cast<unsigned long>(GetCurrentProcessId()),
                      attempt);
        HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// Writes, syncs and closes; on failure *error holds the first failure's code.
bool write_whole(HANDLE file, const std::uint8_t (&bytes)[8], bool cut, DWORD* error) {
    DWORD written = 0;
    bool failed = !WriteFile(file, bytes, sizeof bytes, &written, nullptr) || written != sizeof bytes ||
                  (cut && !SetEndOfFile(file)) || !FlushFileBuffers(file);
    if (failed) {
        *error = GetLastError();
    }
    if (!CloseHandle(file) && !failed) {
        failed = true;
        *error = GetLastError();
    }
    return failed;
}

// The new contents go to a temporary file beside the target that is synced
// and then renamed over it, so a full disk or an I/O error leaves the old
// settings as they were instead of a cut-off file; the target keeps its
// permissions. True on failure, with the reason's code in *error.
bool replace_settings_file(const char* path, const std::uint8_t (&bytes)[8], DWORD* error) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    bool is_file = false;
    char* target = write_target(path, &is_file);
    if (target == nullptr) {
        return true;
    }
    std::size_t temporary_size = std::strlen(target) + TEMPORARY_SUFFIX_ROOM;
    char* temporary = static_cast<char*>(std::malloc(temporary_size));
    if (temporary == nullptr) {
        std::free(target);
        return true;
    }
    bool failed = true;
    HANDLE file = create_temporary(target, temporary, temporary_size);
    // A fresh account may have no configuration directory yet.
    if (file == INVALID_HANDLE_VALUE &&
        (GetLastError() == ERROR_PATH_NOT_FOUND || GetLastError() == ERROR_FILE_NOT_FOUND)) {
        if (!create_directory_of(target)) {
            file = create_temporary(target, temporary, temporary_size);
        }
    }
    if (file != INVALID_HANDLE_VALUE) {
        failed = write_whole(file, bytes, false, error);
        // ReplaceFileA, which keeps the old file's permissions, is only given
        // a regular file: Wine's replaces a directory too, with everything in
        // it, where Windows refuses. Anything else is the rename's to refuse.
        if (!failed && !(is_file && ReplaceFileA(target, temporary, nullptr, 0, nullptr, nullptr))) {
            failed = (is_file && GetLastError() != ERROR_FILE_NOT_FOUND) ||
                     !MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            if (failed) {
                *error = GetLastError();
            }
        }
        if (failed) {
            DeleteFileA(temporary);
        }
    } else if (GetLastError() == ERROR_ACCESS_DENIED) {
        // A directory that takes no new file may still hold a writable
        // settings file, which a plain write would have changed: the eight
        // bytes go into it in place.
        HANDLE existing = CreateFileA(target, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        *error = ERROR_ACCESS_DENIED;
        if (existing != INVALID_HANDLE_VALUE) {
            failed = write_whole(existing, bytes, true, error);
        }
    } else {
        *error = GetLastError();
    }
    std::free(temporary);
    std::free(target);
    return failed;
}

// One line for the terminal or the host's log beside the message box: which
// file and why.
void report_write_failure(const char* path, DWORD error) {
    char reason[256];
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                       sizeof reason, nullptr) == 0) {
        std::snprintf(reason, sizeof reason, "error %lu", static_cast<unsigned long>(error));
    }
    // The system's texts may end in a full stop and a line break.
    std::size_t length = std::strlen(reason);
    while (length > 0 && (reason[length - 1] == '\n' || reason[length - 1] == '\r' || reason[length - 1] == '.' ||
                          reason[length - 1] == ' ')) {
        reason[--length] = '\0';
    }
    std::fprintf(stderr, "ashfly: cannot write %s: %s\n", path, reason);
}

}  // namespace

void read_settings() {
    char* path = settings_path();
    if (path == nullptr) {
        return;
    }
    // Only a regular file is opened, and never in a way that blocks: a pipe,
    // a device or a directory at the path reads as a missing file.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    std::free(path);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    store_byte(&Settings.trail_mode, file);
    store_byte(&Settings.system_count, file);
    store_byte(&Settings.colour1.red, file);
    store_byte(&Settings.colour1.green, file);
    store_byte(&Settings.colour1.blue, file);
    store_byte(&Settings.colour2.red, file);
    store_byte(&Settings.colour2.green, file);
    store_byte(&Settings.colour2.blue, file);
    CloseHandle(file);
}

void write_settings(const SettingsRecord& settings) {
    const std::uint8_t bytes[8] = {
        settings.trail_mode,   settings.system_count, settings.colour1.red,   settings.colour1.green,
        settings.colour1.blue, settings.colour2.red,  settings.colour2.green, settings.colour2.blue,
    };
    char* path = settings_path();
    DWORD error = ERROR_SUCCESS;
    bool failed = true;
    if (path == nullptr) {
        std::fprintf(stderr, "ashfly: cannot write ashfly.ini: there is no directory to keep it in\n");
    } else {
        failed = replace_settings_file(path, bytes, &error);
        if (failed) {
            report_write_failure(path, error);
        }
    }
    if (failed) {
        MessageBoxA(nullptr, WRITE_FAILED_TEXT, WRITE_FAILED_CAPTION, MB_OK);
    }
    std::free(path);
}
