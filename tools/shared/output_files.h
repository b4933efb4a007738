// Files that appear whole or not at all: each is written under a temporary
// name beside its final one and renamed into place once complete. A symbolic
// link is followed to its final target, which the rename replaces, so the
// link stays (a dangling one too).
//
// What cannot be replaced by a rename is written straight through an open
// descriptor instead, with no temporary file and no room check: a file that
// is not a regular one (a device, a pipe, a socket), and the names of
// descriptors the tool already holds: "-" and /dev/stdout (standard output),
// /dev/stderr, /dev/stdin, /dev/fd/N and /proc/self/fd/N. The bytes then go
// where the descriptor goes, also into a regular file it was redirected to.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

struct PendingFile {
    std::FILE* stream;      // open for writing while pending, else null
    std::string path;       // the name given, for messages
    std::string target;     // the file the rename replaces (links followed)
    std::string temporary;  // where the bytes go until commit; empty when straight through
};

// Opens a fresh temporary file beside the target of path, or path itself
// when it is written straight through. True on failure, with the reason
// (naming path) in error.
bool begin_file(const std::string& path, PendingFile* file, std::string* error);

// Closes the temporary file and renames it to its target. True on failure
// (the temporary file is then removed), with the reason in error.
bool commit_file(PendingFile* file, std::string* error);

// Closes and removes the temporary file; the final name is left untouched.
void discard_file(PendingFile* file);

// True when path is written straight through an open descriptor (a
// directory is not: it cannot be written at all).
bool writes_straight_through(const std::string& path);

// The descriptor that a name of one stands for ("-", /dev/stdout, /dev/fd/N,
// /proc/self/fd/N, ...), or -1 for any other name.
int named_descriptor(const std::string& path);

// The file a chain of symbolic links ends at: path itself when it is no link,
// the last target when it dangles. Relative targets count from their link's
// directory. True on failure (a loop of links), reason in error.
bool link_target(const std::string& path, std::string* target, std::string* error);

// Makes the directory unless it exists, remembering one it made so that
// remove_made_directory can take it away again. True on failure, reason in
// error.
bool ensure_directory(const std::string& path, std::string* error);

// Removes the directory ensure_directory made, if it is still empty.
// Safe in a signal handler.
void remove_made_directory();

// True when standard error is a terminal.
bool stderr_is_terminal();

// Removes every temporary file still pending. Safe in a signal handler.
void remove_pending_files();

// What an output is on the disk, to tell whether two names reach one file
// whatever their spellings. A file that exists (or a descriptor's file) is
// its device and inode; one still to be made is its directory's device and
// inode and its name there.
struct OutputIdentity {
    dev_t device;
    ino_t inode;
    std::string name;  // empty when the file exists
    bool discards;     // /dev/null: any number of outputs may share it
};

OutputIdentity output_identity(const std::string& path);

// True when writing both would write one file.
bool same_output(const OutputIdentity& a, const OutputIdentity& b);

// True when the file named by identity is, or would be made as, the entry
// name in the directory.
bool output_is_in_directory(const OutputIdentity& identity, const std::string& directory, const std::string& name);

// Bytes an output will take: path is the file, or the directory of PNG files.
struct SpaceNeed {
    std::string path;
    unsigned long long bytes;
};

// True when the outputs would not fit, with some room to spare, in the free
// space of their file systems (outputs on one file system count together),
// with the figures in error. What is written straight through needs no
// space, nor does a file system without blocks of its own (/proc, /sys).
bool lacks_room(const std::vector<SpaceNeed>& needs, std::string* error);
