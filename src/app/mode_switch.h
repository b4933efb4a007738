// The switch letter on the process command line.
//
// A quoted program name ends at its closing quote (or the end of the line)
// and the letter is the third character after that stop; an unquoted name
// ends at its first space (a tab does not count) and the letter is the second
// character after it. What stands between the stop and the letter is never
// looked at, nor anything after the letter; every position at or past the
// line's end reads as 0, the "no letter" value.
#pragma once

// The letter of the given command line, or 0.
char mode_switch_letter(const char* command_line);

// The letter of this process's command line (GetCommandLineA), or 0.
char read_mode_switch();
