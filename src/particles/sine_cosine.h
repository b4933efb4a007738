// Sines and cosines in double precision, computed by the system itself so
// that every build takes the same values from the same arithmetic. The
// libraries do not agree: mingw-w64's sin and cos are the x87 fsin and
// fsincos instructions, whose last bits depend on the processor, while
// glibc's are its own; only plain double operations (SSE2 on 32-bit
// Windows) are the same everywhere.
//
// For every angle the animation takes a sine or cosine of (the whole numbers
// 0 to 359, the spawn-curve angles, the rotation angles up to 2^18 where they
// stop growing), the result rounded to a 32-bit float equals glibc's sin or
// cos rounded to a float; a test checks all of them. The error is below one
// unit in the last place of the double for |angle| < 2^20 * pi / 2; beyond
// that the standard library's sin and cos are used.
#pragma once

double sine(double angle);
double cosine(double angle);
