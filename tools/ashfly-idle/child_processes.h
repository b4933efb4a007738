// The saver and the locker as processes of the watch. Each starts in a
// process group of its own, with the signal mask and dispositions a fresh
// program expects (the watch blocks the signals it reads from a descriptor).
#pragma once

#include <sys/types.h>

#include <string>

// The watch's own program file, from /proc/self/exe; empty if unknown.
std::string own_program_path();

// The saver that sits beside the watch's own program (the ashfly installed
// with it), where that file is executable; else "ashfly", found on PATH.
std::string saver_program(const std::string& own_program);

// Starts program as "program /s". True on failure, with the reason.
bool start_saver_process(const std::string& program, pid_t* pid, std::string* error);

// Starts the user's locker command through /bin/sh. True on failure.
bool start_locker_process(const std::string& command, pid_t* pid, std::string* error);

// True while this process has a child other than except (0: none excepted).
// With the watch as its children's subreaper, what a locker forked off and
// left behind is among them.
bool has_children_besides(pid_t except);
