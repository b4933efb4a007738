// Files that appear whole or not at all: each is written under a temporary
// name beside its final one and renamed into place once complete. A path that
// names a device or a pipe (/dev/stdout) is written straight through instead.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct PendingFile {
    std::FILE* stream;      // open for writing while pending, else null
    std::string path;       // the final name
    std::string temporary;  // where the bytes go until commit; empty when straight through
};

// Opens a fresh temporary file beside path. True on failure, with the reason
// (naming path) in error.
bool begin_file(const std::string& path, PendingFile* file, std::string* error);

// Closes the temporary file and renames it to its final name. True on failure
// (the temporary file is then removed), with the reason in error.
bool commit_file(PendingFile* file, std::string* error);

// Closes and removes the temporary file; the final name is left untouched.
void discard_file(PendingFile* file);

// Makes the directory unless it exists. True on failure, reason in error.
bool ensure_directory(const std::string& path, std::string* error);

// True when standard error is a terminal.
bool stderr_is_terminal();

// Removes every temporary file still pending. Safe in a signal handler.
void remove_pending_files();

// Bytes an output will take: path is the file, or the directory of PNG files.
struct SpaceNeed {
    std::string path;
    unsigned long long bytes;
};

// True when the outputs would not fit, with some room to spare, in the free
// space of their file systems (outputs on one file system count together),
// with the figures in error. A device or a pipe (/dev/null) needs no space.
bool lacks_room(const std::vector<SpaceNeed>& needs, std::string* error);
