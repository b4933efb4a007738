// The standard descriptors at a program's start. A program started with one
// of 0, 1 or 2 closed (`ashfly /s 2>&-`, a careless host) would hand that
// number to the first file or socket it opens: a warning meant for stderr
// would then go into the compositor's socket, a video stream meant for
// stdout into a picture file. Each of the three programs calls this first,
// before anything is opened, so every closed one is /dev/null instead.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (0 for
// reading, 1 and 2 for writing). True when one could not be opened, after
// one line on stderr naming the program; it then ends with 1 rather than
// go on with a number any file may take.
bool open_standard_descriptors(const char* program);

// True when the descriptor (0, 1 or 2) was closed at the start and is
// /dev/null only by open_standard_descriptors: an output asked to go there
// goes nowhere the user can see.
bool standard_descriptor_was_closed(int descriptor);
