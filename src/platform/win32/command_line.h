// The process's start, for main() and for tests.
#pragma once

// Records argv so that GetCommandLineA can show it as Windows would: the
// program name as invoked, in double quotes when it contains a space, then
// each argument after one space.
void set_command_line(int argc, const char* const* argv);
