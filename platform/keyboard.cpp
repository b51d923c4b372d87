#include "platform/keyboard.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/keysym.h>

#include <cstring>

#include "platform/keyboard_testing.h"

namespace {

unsigned char keyStates[256];

const unsigned char kDown = 0x80;
const unsigned char kToggle = 0x01;

bool isDown(int code) { return (keyStates[code] & kDown) != 0; }

void press(int code) {
  if (isDown(code)) return;
  keyStates[code] = static_cast<unsigned char>(kDown | ((keyStates[code] ^ kToggle) & kToggle));
}

void release(int code) { keyStates[code] &= kToggle; }

// The generic Shift, Control and Alt codes follow their left and right keys.
int genericOf(int code) {
  switch (code) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return 0;
  }
}

int otherSideOf(int code) { return (code % 2 == 0) ? code + 1 : code - 1; }

bool validCode(int code) { return code > 0 && code < 256; }

}  // namespace

void platformKeyPressed(int code) {
  if (!validCode(code)) return;
  press(code);
  if (int generic = genericOf(code)) press(generic);
}

void platformKeyReleased(int code) {
  if (!validCode(code)) return;
  release(code);
  int generic = genericOf(code);
  if (generic != 0 && !isDown(otherSideOf(code))) release(generic);
}

namespace {

// Releases every key held (toggles kept): what losing the focus does.
void platformReleaseAllKeys() {
  for (int code = 0; code < 256; ++code) release(code);
}

}  // namespace

// ---- Keysyms to virtual-key codes

namespace {

struct KeysymCode {
  KeySym keysym;
  int virtualKey;
};

// Keys named by their unshifted keysym. Punctuation follows the symbol: the
// codes of the US keys for their symbols, and for the symbols other layouts put
// on a key of their own (German, French) codes that stay distinct on each.
const KeysymCode kNamedKeys[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, VK_CLEAR},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Print, VK_SNAPSHOT},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_Shift_L, VK_LSHIFT},
    {XK_Shift_R, VK_RSHIFT},
    {XK_Control_L, VK_LCONTROL},
    {XK_Control_R, VK_RCONTROL},
    {XK_Alt_L, VK_LMENU},
    {XK_Meta_L, VK_LMENU},
    {XK_Alt_R, VK_RMENU},
    {XK_ISO_Level3_Shift, VK_RMENU},  // AltGr
    {XK_Mode_switch, VK_RMENU},
    // The keypad with Num Lock off, and its operators.
    {XK_KP_Home, VK_HOME},
    {XK_KP_Up, VK_UP},
    {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Begin, VK_CLEAR},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_End, VK_END},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    // Punctuation of the US layout.
    {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},
    {XK_dead_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},
    {XK_less, VK_OEM_102},  // the key between Shift and Z of 105-key keyboards
    // German.
    {XK_dead_circumflex, VK_OEM_5},
    {XK_asciicircum, VK_OEM_5},
    {XK_ssharp, VK_OEM_4},
    {XK_dead_acute, VK_OEM_6},
    {XK_udiaeresis, VK_OEM_1},
    {XK_plus, VK_OEM_PLUS},
    {XK_odiaeresis, VK_OEM_3},
    {XK_adiaeresis, VK_OEM_7},
    {XK_numbersign, VK_OEM_2},
    // French.
    {XK_twosuperior, VK_OEM_7},
    {XK_parenright, VK_OEM_4},
    {XK_dollar, VK_OEM_6},
    {XK_ugrave, VK_OEM_3},
    {XK_asterisk, VK_MULTIPLY},
    {XK_colon, VK_OEM_2},
    {XK_exclam, VK_OEM_8},
    {XK_section, VK_OEM_8},
};

bool isDigit(KeySym keysym) { return keysym >= XK_0 && keysym <= XK_9; }

bool isKeypadDigit(KeySym keysym) { return keysym >= XK_KP_0 && keysym <= XK_KP_9; }

int namedKey(KeySym keysym) {
  for (const KeysymCode& key : kNamedKeys) {
    if (key.keysym == keysym) return key.virtualKey;
  }
  return 0;
}

}  // namespace

int virtualKeyOfKeysyms(unsigned long unshifted, unsigned long shifted, bool numLock) {
  // The number row: a digit on either level is that digit's code.
  if (isDigit(unshifted)) return static_cast<int>(unshifted);
  if (isDigit(shifted)) return static_cast<int>(shifted);
  if (unshifted >= XK_a && unshifted <= XK_z) return static_cast<int>(unshifted - XK_a + 'A');
  if (unshifted >= XK_A && unshifted <= XK_Z) return static_cast<int>(unshifted);
  if (numLock && isKeypadDigit(shifted)) return VK_NUMPAD0 + static_cast<int>(shifted - XK_KP_0);
  if (numLock && (shifted == XK_KP_Decimal || shifted == XK_KP_Separator)) return VK_DECIMAL;
  if (isKeypadDigit(unshifted)) return VK_NUMPAD0 + static_cast<int>(unshifted - XK_KP_0);
  if (unshifted >= XK_F1 && unshifted <= XK_F24) return VK_F1 + static_cast<int>(unshifted - XK_F1);
  return namedKey(unshifted);
}

// ---- The watched window's X events

namespace {

// The window's X connection and window, once its keyboard is watched.
Display* keyboardDisplay = nullptr;
Window keyboardWindow = 0;

// Key, focus-out and keymap events in the order the server sent them, applied at
// the next snapshot. A full queue forgets its events and asks the server for the
// whole keyboard instead.
struct PendingEvent {
  int type;
  unsigned keycode;
  unsigned state;
  Time time;
  char keys[32];  // KeymapNotify: one bit per keycode down
};
const int kPendingCapacity = 256;
PendingEvent pending[kPendingCapacity];
int pendingCount = 0;
bool pendingOverflowed = false;

int fullScreenToggles = 0;

void keep(const PendingEvent& event) {
  if (pendingCount == kPendingCapacity) {
    pendingCount = 0;
    pendingOverflowed = true;
  }
  pending[pendingCount++] = event;
}

// The code each keycode's press gave, so its release gives the same; 0 while up.
int codeOfKeycode[256];

// The keysym at level of keycode in group; the first group where the key has
// fewer groups.
KeySym keysymAt(unsigned keycode, int group, int level) {
  KeySym keysym = XkbKeycodeToKeysym(keyboardDisplay, static_cast<KeyCode>(keycode), group, level);
  if (keysym == NoSymbol && group != 0) {
    keysym = XkbKeycodeToKeysym(keyboardDisplay, static_cast<KeyCode>(keycode), 0, level);
  }
  return keysym;
}

// The modifier bit Num Lock sets (usually Mod2).
unsigned numLockMask() {
  static unsigned mask = 0;
  static Display* maskDisplay = nullptr;
  if (maskDisplay != keyboardDisplay) {
    maskDisplay = keyboardDisplay;
    mask = XkbKeysymToModifiers(keyboardDisplay, XK_Num_Lock);
  }
  return mask;
}

int virtualKeyOfKeycode(unsigned keycode, int group, unsigned state) {
  bool numLock = (state & numLockMask()) != 0;
  return virtualKeyOfKeysyms(keysymAt(keycode, group, 0), keysymAt(keycode, group, 1), numLock);
}

// The code the key now pressed gives; 0 for a key without one or one already down
// (auto-repeat).
int pressKeycode(unsigned keycode, int group, unsigned state) {
  if (keycode >= 256 || codeOfKeycode[keycode] != 0) return 0;
  int code = virtualKeyOfKeycode(keycode, group, state);
  if (code == 0) return 0;
  codeOfKeycode[keycode] = code;
  platformKeyPressed(code);
  return code;
}

void releaseKeycode(unsigned keycode) {
  if (keycode >= 256 || codeOfKeycode[keycode] == 0) return;
  int code = codeOfKeycode[keycode];
  codeOfKeycode[keycode] = 0;
  // Another key pressed with the same code keeps it down.
  for (int other : codeOfKeycode) {
    if (other == code) return;
  }
  platformKeyReleased(code);
}

void forgetKeycodes() { std::memset(codeOfKeycode, 0, sizeof codeOfKeycode); }

bool keymapHas(const char (&keys)[32], unsigned keycode) {
  return (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}

// Makes the snapshot agree with the server's keyboard: keys up are released,
// keys down are held (pressed if they were not).
void agreeWith(const char (&keys)[32]) {
  XkbStateRec state{};
  XkbGetState(keyboardDisplay, XkbUseCoreKbd, &state);
  for (unsigned keycode = 8; keycode < 256; ++keycode) {
    if (keymapHas(keys, keycode)) {
      pressKeycode(keycode, state.group, state.mods | state.locked_mods);
    } else {
      releaseKeycode(keycode);
    }
  }
}

// A release followed at once by a press of the same key at the same time is the
// server's auto-repeat: neither counts.
bool isRepeatRelease(int index) {
  const PendingEvent& event = pending[index];
  if (event.type != KeyRelease || index + 1 >= pendingCount) return false;
  const PendingEvent& next = pending[index + 1];
  return next.type == KeyPress && next.keycode == event.keycode && next.time == event.time;
}

void applyPending() {
  if (keyboardDisplay == nullptr) return;
  if (pendingOverflowed) {
    pendingOverflowed = false;
    pendingCount = 0;
    char keys[32];
    XQueryKeymap(keyboardDisplay, keys);
    agreeWith(keys);
    return;
  }
  for (int i = 0; i < pendingCount; ++i) {
    const PendingEvent& event = pending[i];
    switch (event.type) {
      case KeyPress: {
        int code = pressKeycode(event.keycode, XkbGroupForCoreState(event.state), event.state);
        bool alt = (event.state & Mod1Mask) != 0;
        bool control = (event.state & ControlMask) != 0;
        if ((code == VK_F11 && !alt && !control) || (code == VK_RETURN && alt && !control)) {
          ++fullScreenToggles;
        }
        break;
      }
      case KeyRelease:
        if (isRepeatRelease(i)) {
          ++i;
        } else {
          releaseKeycode(event.keycode);
        }
        break;
      case FocusOut:
        forgetKeycodes();
        platformReleaseAllKeys();
        break;
      case KeymapNotify: agreeWith(event.keys); break;
      default: break;
    }
  }
  pendingCount = 0;
}

// GLUT offers no focus or keymap callback and its key callbacks give characters,
// not keys, so the window's events are caught where Xlib converts them from the
// wire, before GLUT sees them, and only kept here (no X call may be made there).
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
const int kWatchedTypes[] = {KeyPress, KeyRelease, FocusOut, KeymapNotify};
WireToEvent convertBefore[LASTEvent];

Bool onEventFromWire(Display* display, XEvent* event, xEvent* wire) {
  int type = wire->u.u.type & 0x7F;
  Bool queued = convertBefore[type](display, event, wire);
  if (display != keyboardDisplay) return queued;
  PendingEvent kept{};
  kept.type = event->type;
  switch (event->type) {
    case KeyPress:
    case KeyRelease:
      if (event->xkey.window != keyboardWindow) return queued;
      kept.keycode = event->xkey.keycode;
      kept.state = event->xkey.state;
      kept.time = event->xkey.time;
      break;
    case FocusOut:
      if (event->xfocus.window != keyboardWindow || event->xfocus.detail == NotifyInferior) {
        return queued;
      }
      break;
    case KeymapNotify: std::memcpy(kept.keys, event->xkeymap.key_vector, sizeof kept.keys); break;
    default: return queued;
  }
  keep(kept);
  return queued;
}

}  // namespace

int GetKeyboardState(unsigned char* out) {
  applyPending();
  std::memcpy(out, keyStates, sizeof keyStates);
  return 1;
}

int takeFullScreenToggles() {
  int toggles = fullScreenToggles;
  fullScreenToggles = 0;
  return toggles;
}

void platformResetKeyboard() {
  std::memset(keyStates, 0, sizeof keyStates);
  forgetKeycodes();
  pendingCount = 0;
  pendingOverflowed = false;
  fullScreenToggles = 0;
}

void watchKeyboardOfCurrentWindow() {
  Display* display = glXGetCurrentDisplay();
  Window window = glXGetCurrentDrawable();
  if (display == nullptr || window == 0) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  // The server reports the whole keyboard (KeymapNotify) right after the window
  // gets the focus or the pointer.
  XSelectInput(display, window,
               attributes.your_event_mask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                   EnterWindowMask | KeymapStateMask);
  // Held keys repeat as presses alone where the server can, not as release and press.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display, True, &detectable);
  if (display != keyboardDisplay) {
    for (int type : kWatchedTypes) {
      WireToEvent previous = XESetWireToEvent(display, type, onEventFromWire);
      if (previous != onEventFromWire) convertBefore[type] = previous;
    }
  }
  keyboardDisplay = display;
  keyboardWindow = window;
  forgetKeycodes();
}
