// Keys as Win32 names them.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

// The Win32 virtual-key code for a key: letters and digits by the character
// the layout gives them, every other key by its place on a US keyboard
// (punctuation as the VK_OEM codes); the modifiers as VK_SHIFT, VK_CONTROL and
// VK_MENU, left or right. 0 for a key that Win32 has no code for.
UINT virtual_key_for(const SDL_Keysym& key);
