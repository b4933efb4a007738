// The setup mode: a hidden owner window, the modal setup dialog over it and a
// message loop that ends when the owner is destroyed.
#pragma once

#include "platform/win32.h"

// Runs the setup mode to its end. True when it could not run at all (no owner
// window, no dialog could be shown); the entry then ends with exit code 1.
bool run_setup(HINSTANCE instance);
