// Seams of the keyboard snapshot for tests: keys pressed and released by their
// virtual-key code without X events, the snapshot forgotten, and the keysym
// mapping on its own.
// Failures: nothing here fails or is fatal; codes outside 1..255 are ignored.
// Depends on: platform/keyboard.h.
#pragma once

#include "platform/keyboard.h"

// A key with this virtual-key code went down / up. A press of a key already down
// (auto-repeat) changes nothing.
void platformKeyPressed(int virtualKey);
void platformKeyReleased(int virtualKey);

// Forgets every key (all up, toggles cleared) and every pending event. For tests.
void platformResetKeyboard();

// Virtual-key code of a key whose unshifted (first level) and shifted (second
// level) keysyms in the current layout are given; numLock tells whether Num Lock
// is on (the keypad's digits). 0 for a key with no code.
int virtualKeyOfKeysyms(unsigned long unshifted, unsigned long shifted, bool numLock);
