#include "platform/keyboard.h"

#include <GL/freeglut.h>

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

int virtualKeyOfCharacter(unsigned char key, bool ctrlHeld) {
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key >= 'A' && key <= 'Z') return key;
  if (key >= '0' && key <= '9') return key;
  if (ctrlHeld && key >= 1 && key <= 26) return 'A' + key - 1;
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

int virtualKeyOfSpecial(int glutKey) {
  if (glutKey >= GLUT_KEY_F1 && glutKey <= GLUT_KEY_F12) return VK_F1 + glutKey - GLUT_KEY_F1;
  switch (glutKey) {
    case GLUT_KEY_LEFT: return VK_LEFT;
    case GLUT_KEY_UP: return VK_UP;
    case GLUT_KEY_RIGHT: return VK_RIGHT;
    case GLUT_KEY_DOWN: return VK_DOWN;
    case GLUT_KEY_PAGE_UP: return VK_PRIOR;
    case GLUT_KEY_PAGE_DOWN: return VK_NEXT;
    case GLUT_KEY_HOME: return VK_HOME;
    case GLUT_KEY_END: return VK_END;
    case GLUT_KEY_INSERT: return VK_INSERT;
    case GLUT_KEY_DELETE: return VK_DELETE;
    case GLUT_KEY_NUM_LOCK: return VK_NUMLOCK;
    case GLUT_KEY_BEGIN: return VK_CLEAR;
    case GLUT_KEY_SHIFT_L: return VK_LSHIFT;
    case GLUT_KEY_SHIFT_R: return VK_RSHIFT;
    case GLUT_KEY_CTRL_L: return VK_LCONTROL;
    case GLUT_KEY_CTRL_R: return VK_RCONTROL;
    case GLUT_KEY_ALT_L: return VK_LMENU;
    case GLUT_KEY_ALT_R: return VK_RMENU;
    case GLUT_KEY_SUPER_L: return VK_LWIN;
    case GLUT_KEY_SUPER_R: return VK_RWIN;
    default: return 0;
  }
}

namespace {

bool ctrlHeld() { return (glutGetModifiers() & GLUT_ACTIVE_CTRL) != 0; }

void onCharacterDown(unsigned char key, int, int) {
  platformKeyPressed(virtualKeyOfCharacter(key, ctrlHeld()));
}
void onCharacterUp(unsigned char key, int, int) {
  platformKeyReleased(virtualKeyOfCharacter(key, ctrlHeld()));
}
void onSpecialDown(int key, int, int) { platformKeyPressed(virtualKeyOfSpecial(key)); }
void onSpecialUp(int key, int, int) { platformKeyReleased(virtualKeyOfSpecial(key)); }

}  // namespace

void installKeyboardCallbacks() {
  glutIgnoreKeyRepeat(1);
  glutKeyboardFunc(onCharacterDown);
  glutKeyboardUpFunc(onCharacterUp);
  glutSpecialFunc(onSpecialDown);
  glutSpecialUpFunc(onSpecialUp);
}
