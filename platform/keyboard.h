// Keyboard snapshot in the shape the input code expects of the desktop platform:
// 256 bytes, one per virtual-key code, bit 7 set while the key is down and bit 0
// a toggle that flips on every press. Nothing here fails: codes outside 1..255
// are ignored, and a key with no code maps to 0.
//
// The window system's key events (the GLUT keyboard and special callbacks of
// app/glut_backend.cpp, with key repeat ignored) only record presses and
// releases here; GetKeyboardState copies the current bytes. A press and release
// between two snapshots therefore shows as an up key whose toggle bit has flipped.
#pragma once

#include "platform/virtual_keys.h"

// Copies the 256 key-state bytes into keyStates. Always succeeds (returns 1).
int GetKeyboardState(unsigned char* keyStates);

// Event entry points: a key with this virtual-key code went down / up.
// A press of a key already down (auto-repeat) changes nothing.
void platformKeyPressed(int virtualKey);
void platformKeyReleased(int virtualKey);

// Forgets every key (all up, toggles cleared). For tests.
void platformResetKeyboard();
// Releases every key held (toggles kept): what losing the focus does.
void platformReleaseAllKeys();

// Virtual-key code of a character key, 0 when it has none. With ctrlHeld a
// control character stands for the printable key that gives it (Ctrl+H gives 8:
// 'H'; Ctrl+[ gives 27: the bracket key; Ctrl+Space gives 0: Space), not for
// Backspace, Escape, Tab or Return.
int virtualKeyOfCharacter(unsigned char key, bool ctrlHeld);
// The key a character event stands for, as the key callbacks record it: with
// ctrlHeld, a control character's press is the candidate key that is down on the
// keyboard (so Ctrl+Escape is still Escape) and its release the candidate that
// is held in the snapshot (so a press and its release always meet); any other
// event is virtualKeyOfCharacter's key.
int virtualKeyOfCharacterPress(unsigned char key, bool ctrlHeld);
int virtualKeyOfCharacterRelease(unsigned char key, bool ctrlHeld);

// Watches the focus of the window whose GL context is current: when it leaves,
// every key held is released (a key released while another window has the focus
// would otherwise stay held). Its X connection is also where a press with Ctrl
// looks for the key that is down. Does nothing without a current window.
void watchFocusOfCurrentWindow();
