// The 8-byte settings file: read through a byte stream, replaced whole
// through the Win32 file services.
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

void store_byte(std::uint8_t* field, std::FILE* file) {
    int byte = std::fgetc(file);
    *field = byte == EOF ? 0xFF : static_cast<std::uint8_t>(byte);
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

// The new contents go to a temporary file that is synced and then renamed
// over the old one, so a full disk or an I/O error leaves the old settings as
// they were instead of a cut-off file.
bool replace_settings_file(const std::uint8_t (&bytes)[8]) {
    char* path = settings_path();
    if (path == nullptr) {
        return true;
    }
    std::size_t temporary_size = std::strlen(path) + TEMPORARY_SUFFIX_ROOM;
    char* temporary = static_cast<char*>(std::malloc(temporary_size));
    if (temporary == nullptr) {
        std::free(path);
        return true;
    }
    bool failed = true;
    HANDLE file = create_temporary(path, temporary, temporary_size);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        bool wrote = WriteFile(file, bytes, sizeof bytes, &written, nullptr) && written == sizeof bytes;
        bool synced = wrote && FlushFileBuffers(file);
        bool closed = CloseHandle(file);
        failed =
            !(synced && closed && MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
        if (failed) {
            DeleteFileA(temporary);
        }
    }
    std::free(temporary);
    std::free(path);
    return failed;
}

}  // namespace

void read_settings() {
    char* path = settings_path();
    if (path == nullptr) {
        return;
    }
    std::FILE* file = std::fopen(path, "rb");
    std::free(path);
    if (file == nullptr) {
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
    std::fclose(file);
}

void write_settings(const SettingsRecord& settings) {
    const std::uint8_t bytes[8] = {
        settings.trail_mode,   settings.system_count, settings.colour1.red,   settings.colour1.green,
        settings.colour1.blue, settings.colour2.red,  settings.colour2.green, settings.colour2.blue,
    };
    if (replace_settings_file(bytes)) {
        MessageBoxA(nullptr, WRITE_FAILED_TEXT, WRITE_FAILED_CAPTION, MB_OK);
    }
}
