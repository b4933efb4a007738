// libwayland's own lines ("error: ..." on stderr), kept rather than
// printed, for every Wayland client of ours: what went wrong is said once,
// in the program's words, with libwayland's where they tell more.
#pragma once

// From now on for the whole process, and the line kept so far forgotten.
void keep_wayland_library_lines();

// The latest line, without its "error: " and its newline; empty when none
// came since keep_wayland_library_lines.
const char* latest_wayland_library_line();
