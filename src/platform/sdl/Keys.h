// The keyboard through SDL: its key codes as the program's virtual keys, the
// modifiers it tells with a key press, and the keys held now: the X server's
// where it answers (x11/Keys.h), else SDL's own state.
#pragma once

#include <SDL.h>

class TX11Keys;

// vkNone for a key the program has no virtual key for.
int VirtualKeyFromSdl(SDL_Keycode Key);
// Shift, Ctrl and Alt as mdShift, mdControl and mdAlt; the locks are none.
unsigned ModifiersFromSdl(Uint16 Mod);
// Either key of a virtual key that has two (both Enter keys, left and right Shift).
bool VirtualKeyHeld(const TX11Keys& X11, int VirtualKey);
