#include "platform/keyboard.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/keysym.h>

#include <cstring>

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

int GetKeyboardState(unsigned char* out) {
  std::memcpy(out, keyStates, sizeof keyStates);
  return 1;
}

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

void platformResetKeyboard() { std::memset(keyStates, 0, sizeof keyStates); }

void platformReleaseAllKeys() {
  for (int code = 0; code < 256; ++code) release(code);
}

namespace {

// A key that gives a control character while Ctrl is held (US layout).
struct ControlKey {
  unsigned char character;
  int virtualKey;
  KeySym keysym;
};

// For each character, the printable key that gives it comes first: it is the one
// taken when nothing else tells which key was pressed.
const ControlKey kControlKeys[] = {
    {0, VK_SPACE, XK_space},
    {0, '2', XK_2},
    {0, VK_OEM_3, XK_grave},
    {8, 'H', XK_h},
    {8, VK_BACK, XK_BackSpace},
    {9, 'I', XK_i},
    {9, VK_TAB, XK_Tab},
    {13, 'M', XK_m},
    {13, VK_RETURN, XK_Return},
    {13, VK_RETURN, XK_KP_Enter},
    {27, VK_OEM_4, XK_bracketleft},
    {27, '3', XK_3},
    {27, VK_ESCAPE, XK_Escape},
    {28, VK_OEM_5, XK_backslash},
    {28, '4', XK_4},
    {29, VK_OEM_6, XK_bracketright},
    {29, '5', XK_5},
    {30, '6', XK_6},
    {30, VK_OEM_3, XK_grave},
    {31, VK_OEM_MINUS, XK_minus},
    {31, '7', XK_7},
    {31, VK_OEM_2, XK_slash},
    {127, '8', XK_8},
    {127, VK_DELETE, XK_Delete},
};

bool isControlCharacter(unsigned char key) { return key < 32 || key == 127; }

}  // namespace

int virtualKeyOfCharacter(unsigned char key, bool ctrlHeld) {
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key >= 'A' && key <= 'Z') return key;
  if (key >= '0' && key <= '9') return key;
  if (ctrlHeld && isControlCharacter(key)) {
    for (const ControlKey& k : kControlKeys) {
      if (k.character == key) return k.virtualKey;
    }
    return 'A' + key - 1;
  }
  switch (key) {
    case 8: return VK_BACK;
    case 9: return VK_TAB;
    case 13: return VK_RETURN;
    case 27: return VK_ESCAPE;
    case ' ': return VK_SPACE;
    case 127: return VK_DELETE;
    // Shifted digits of the US layout.
    case ')': return '0';
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    // Punctuation keys, plain and shifted.
    case ';':
    case ':': return VK_OEM_1;
    case '=':
    case '+': return VK_OEM_PLUS;
    case ',':
    case '<': return VK_OEM_COMMA;
    case '-':
    case '_': return VK_OEM_MINUS;
    case '.':
    case '>': return VK_OEM_PERIOD;
    case '/':
    case '?': return VK_OEM_2;
    case '`':
    case '~': return VK_OEM_3;
    case '[':
    case '{': return VK_OEM_4;
    case '\\':
    case '|': return VK_OEM_5;
    case ']':
    case '}': return VK_OEM_6;
    case '\'':
    case '"': return VK_OEM_7;
    // Latin-1 characters that only other layouts report.
    case 0xA7: return VK_OEM_8;  // section sign
    case 0xB2: return VK_OEM_7;  // superscript two
    case 0xF9: return VK_OEM_3;  // u grave
    default: return 0;
  }
}

namespace {

// The window's X connection and window, once its focus is watched.
Display* keyboardDisplay = nullptr;
Window keyboardWindow = 0;

// Whether the key with this keysym is down on the keyboard right now.
bool physicallyDown(KeySym keysym, const char (&keymap)[32]) {
  KeyCode code = XKeysymToKeycode(keyboardDisplay, keysym);
  return code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0;
}

// The key whose press gave a control character with Ctrl held: the candidate
// that is down on the keyboard, or else the character's printable key.
int pressedControlKey(unsigned char key) {
  if (keyboardDisplay != nullptr) {
    char keymap[32];
    XQueryKeymap(keyboardDisplay, keymap);
    for (const ControlKey& k : kControlKeys) {
      if (k.character == key && physicallyDown(k.keysym, keymap)) return k.virtualKey;
    }
  }
  return virtualKeyOfCharacter(key, true);
}

// The key whose release gave a control character with Ctrl held: the candidate
// held in the snapshot, so a press and its release always meet.
int releasedControlKey(unsigned char key) {
  for (const ControlKey& k : kControlKeys) {
    if (k.character == key && isDown(k.virtualKey)) return k.virtualKey;
  }
  return virtualKeyOfCharacter(key, true);
}

// GLUT offers no focus callback and drops the focus events it does not use, so
// the window's focus-out events are caught where Xlib converts them from the
// wire, before GLUT sees them: keys released while another window has the focus
// never reach this one, so every key held is released when the focus leaves.
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
WireToEvent convertFocusOut = nullptr;

Bool onFocusOutFromWire(Display* display, XEvent* event, xEvent* wire) {
  Bool queued = convertFocusOut(display, event, wire);
  if (event->type == FocusOut && event->xfocus.window == keyboardWindow &&
      event->xfocus.detail != NotifyInferior) {
    platformReleaseAllKeys();
  }
  return queued;
}

}  // namespace

int virtualKeyOfCharacterPress(unsigned char key, bool ctrlHeld) {
  return ctrlHeld && isControlCharacter(key) ? pressedControlKey(key)
                                             : virtualKeyOfCharacter(key, ctrlHeld);
}

int virtualKeyOfCharacterRelease(unsigned char key, bool ctrlHeld) {
  return ctrlHeld && isControlCharacter(key) ? releasedControlKey(key)
                                             : virtualKeyOfCharacter(key, ctrlHeld);
}

void watchFocusOfCurrentWindow() {
  Display* display = glXGetCurrentDisplay();
  Window window = glXGetCurrentDrawable();
  if (display == nullptr || window == 0) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  XSelectInput(display, window, attributes.your_event_mask | FocusChangeMask);
  if (display != keyboardDisplay) {
    WireToEvent previous = XESetWireToEvent(display, FocusOut, onFocusOutFromWire);
    if (previous != onFocusOutFromWire) convertFocusOut = previous;
  }
  keyboardDisplay = display;
  keyboardWindow = window;
}
