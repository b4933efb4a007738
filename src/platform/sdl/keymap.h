// Keys as Win32 names them.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

// The Win32 virtual-key code for a key: letters and digits by the character
// the layout gives them, every other key by its place on a US keyboard
// (punctuation as the VK_OEM codes); the modifiers as VK_SHIFT, VK_CONTROL and
// VK_MENU, left or right. Every other key (brightness, eject, the rarer keypad
// keys, a scancode SDL does not know) gets KEY_WITHOUT_CODE, so that every key
// press reaches the saver as a key message and ends it, as on Windows.
UINT virtual_key_for(const SDL_Keysym& key);

// 0xFF is what Windows itself puts in a key message for a key that has a scan
// code but no virtual-key code.
constexpr UINT KEY_WITHOUT_CODE = 0xFF;
