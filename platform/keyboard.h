// Keyboard snapshot in the shape the input code expects of the desktop platform:
// 256 bytes, one per virtual-key code, bit 7 set while the key is down and bit 0
// a toggle that flips on every press.
//
// The window's X key events are caught where Xlib reads them from the server
// (before GLUT sees them) and kept in order; GetKeyboardState applies them and
// then copies the current bytes. A press and release between two snapshots
// therefore shows as an up key whose toggle bit has flipped.
//
// A key's code comes from the physical key as the desktop's keyboard layout maps
// it: the number row gives the digit codes on every layout (the digit may be the
// shifted symbol, as on French keyboards), letters their letter, the rest the
// code of the key's unshifted symbol. Modifiers play no part, and a release
// always gives the code its press gave. When the window gets the focus or the
// pointer back, the server's report of the keyboard (sent right after) is made
// the truth: keys up are released, keys down are held. When the focus leaves,
// every key held is released. Tests press keys by code and reset the snapshot
// through platform/keyboard_testing.h.
//
// Failures: none; codes outside 1..255 are ignored, and a key with no code maps to 0.
// Depends on: Xlib (the window's event stream), platform/virtual_keys.h.
#pragma once

#include "platform/virtual_keys.h"

// Applies the window's pending key events, then copies the 256 key-state bytes
// into keyStates. Always succeeds (returns 1).
int GetKeyboardState(unsigned char* keyStates);

// How many times F11 or Alt+Return went down in the watched window since the last call (counted
// as the snapshot applies the window's events; repeats not counted). These keys still reach the
// snapshot as every other key does.
int takeFullScreenToggles();

// Watches the keyboard of the window whose GL context is current: its key,
// focus and keymap events feed the snapshot from then on. Does nothing without a
// current window.
void watchKeyboardOfCurrentWindow();
