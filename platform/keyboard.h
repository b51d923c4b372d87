// Keyboard snapshot in the shape the input code expects of the desktop platform:
// 256 bytes, one per virtual-key code, bit 7 set while the key is down and bit 0
// a toggle that flips on every press.
//
// The window system's key events (GLUT keyboard and special callbacks, with key
// repeat ignored) only record presses and releases here; GetKeyboardState copies
// the current bytes. A press and release between two snapshots therefore shows as
// an up key whose toggle bit has flipped.
#pragma once

// Virtual-key codes used by the toolkit and the game.
enum VirtualKey {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_CLEAR = 12,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_MENU = 18,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,
  VK_NEXT = 34,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_LWIN = 91,
  VK_RWIN = 92,
  VK_F1 = 112,
  VK_F12 = 123,
  VK_NUMLOCK = 144,
  VK_LSHIFT = 160,
  VK_RSHIFT = 161,
  VK_LCONTROL = 162,
  VK_RCONTROL = 163,
  VK_LMENU = 164,
  VK_RMENU = 165,
  VK_OEM_1 = 186,
  VK_OEM_PLUS = 187,
  VK_OEM_COMMA = 188,
  VK_OEM_MINUS = 189,
  VK_OEM_PERIOD = 190,
  VK_OEM_2 = 191,
  VK_OEM_3 = 192,
  VK_OEM_4 = 219,
  VK_OEM_5 = 220,
  VK_OEM_6 = 221,
  VK_OEM_7 = 222,
  VK_OEM_8 = 223,
  VK_OEM_102 = 226,
};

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

// Virtual-key code of a GLUT character key / special key, 0 when it has none.
// With ctrlHeld a control character stands for the printable key that gives it
// (Ctrl+H gives 8: 'H'; Ctrl+[ gives 27: the bracket key; Ctrl+Space gives 0:
// Space), not for Backspace, Escape, Tab or Return. The callbacks go further: a
// press takes the candidate key that is down on the keyboard (so Ctrl+Escape is
// still Escape) and a release the candidate that is held.
int virtualKeyOfCharacter(unsigned char key, bool ctrlHeld);
int virtualKeyOfSpecial(int glutKey);

// Registers the GLUT keyboard, keyboard-up, special and special-up callbacks of
// the current window and turns key repeat off, so the snapshot sees real presses.
// Also watches the window's focus: when it leaves, every key held is released
// (a key released while another window has the focus would otherwise stay held).
void installKeyboardCallbacks();
