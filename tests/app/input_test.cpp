// Keyboard counters from the platform snapshot, and the mouse state, driven
// through the platform layer's event entry points and the GLUT callbacks.
#include "app/input.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/glut_backend.h"
#include "platform/keyboard_testing.h"
// Xlib after gtest: its None and Bool macros clash with gtest's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Input is checked frame by frame: events change the platform's key snapshot or the pending mouse
// state, and an update call turns that into the held counters and positions the tests read. An
// event shows in those only after the next update, so one stands between an event and its check.
// Keyboard, mouse and window height are globals shared by the tests, which is why the fixtures
// reset them first. The mapping test stands apart: it calls the two translation functions directly
// and needs no such state.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests end with a key still down (code 255 in FirstKeyPressedAndAnyKeyHeld); without
    // this reset it could carry over into the next test.
    platformResetKeyboard();
    keyboard.init();
  }
};

TEST_F(KeyboardTest, HeldKeyCountsFramesAndReleaseResets) {
  platformKeyPressed('A');
  int seen[4];
  for (int& counter : seen) {
    keyboard.update();
    counter = keyHeld['A'];
  }
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[1], 2);
  EXPECT_EQ(seen[2], 3);
  EXPECT_EQ(seen[3], 4);
  platformKeyPressed('A');  // auto-repeat while down changes nothing
  keyboard.update();
  EXPECT_EQ(keyHeld['A'], 5);
  platformKeyReleased('A');
  keyboard.update();
  EXPECT_EQ(keyHeld['A'], 0);
}

// The key is already up when update runs, so the down state alone would miss the tap; the toggle,
// flipped by the press, gives it away. It counts for a single frame.
TEST_F(KeyboardTest, PressAndReleaseBetweenFramesReadsOneThenZero) {
  keyboard.update();
  platformKeyPressed(VK_SPACE);
  platformKeyReleased(VK_SPACE);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_SPACE], 1);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_SPACE], 0);
  // A second quick press flips the toggle back and is seen again.
  platformKeyPressed(VK_SPACE);
  platformKeyReleased(VK_SPACE);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_SPACE], 1);
}

// Counterpart of the quick tap: the press was already counted by the first update and a release
// flips no toggle, so the second update must not report another press.
TEST_F(KeyboardTest, KeyDownInPreviousSnapshotReadsZeroOnRelease) {
  platformKeyPressed(VK_LEFT);
  keyboard.update();
  platformKeyReleased(VK_LEFT);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_LEFT], 0);
}

TEST_F(KeyboardTest, SideModifiersDriveTheGenericCode) {
  platformKeyPressed(VK_LSHIFT);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_LSHIFT], 1);
  EXPECT_EQ(keyHeld[VK_SHIFT], 1);
  // The right key goes down before the left comes up, so the generic code has no gap and its count
  // runs on from 1 to 2 instead of restarting.
  platformKeyPressed(VK_RSHIFT);
  platformKeyReleased(VK_LSHIFT);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_SHIFT], 2);  // still down through the right key
  platformKeyReleased(VK_RSHIFT);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_SHIFT], 0);
}

TEST_F(KeyboardTest, FirstKeyPressedAndAnyKeyHeld) {
  keyboard.update();
  EXPECT_EQ(firstKeyPressed(false), 0);
  EXPECT_FALSE(anyKeyHeld());

  platformKeyPressed(VK_LCONTROL);
  keyboard.update();
  // The left key sets both its own code and the generic one; the generic code is the lower, so it
  // is the one returned.
  EXPECT_EQ(firstKeyPressed(false), VK_CONTROL);
  EXPECT_EQ(firstKeyPressed(true), 0);  // modifiers alone are skipped

  platformKeyPressed('Z');
  platformKeyPressed('B');
  keyboard.update();
  // Pressed means a counter of exactly 1. Control is at 2 by now, and 'B' (66) wins over 'Z' (90)
  // although it was pressed later.
  EXPECT_EQ(firstKeyPressed(true), 'B');  // lowest code pressed this frame
  keyboard.update();
  EXPECT_EQ(firstKeyPressed(true), 0);  // held, not pressed
  EXPECT_TRUE(anyKeyHeld());

  platformResetKeyboard();
  keyboard.init();
  platformKeyPressed(255);  // code 255 is not examined by anyKeyHeld
  keyboard.update();
  EXPECT_FALSE(anyKeyHeld());
  EXPECT_EQ(firstKeyPressed(false), 255);
}

// A key's code from its unshifted and shifted keysyms, as the layouts us, de and
// fr put them on the keys: the number row gives digits on all three.
TEST(KeyMapping, KeysymsOfTheLayoutsGiveVirtualKeyCodes) {
  struct Case {
    KeySym unshifted, shifted;
    bool numLock;
    int code;
  } cases[] = {
      {XK_a, XK_A, false, 'A'},
      {XK_q, XK_Q, false, 'Q'},
      {XK_7, XK_ampersand, false, '7'},  // us
      {XK_3, XK_section, false, '3'},    // de
      {XK_ampersand, XK_1, false, '1'},  // fr
      {XK_eacute, XK_2, false, '2'},     // fr
      {XK_parenleft, XK_5, false, '5'},  // fr
      {XK_agrave, XK_0, false, '0'},     // fr
      {XK_space, XK_space, false, VK_SPACE},
      {XK_Escape, NoSymbol, false, VK_ESCAPE},
      {XK_Return, NoSymbol, false, VK_RETURN},
      {XK_BackSpace, XK_BackSpace, false, VK_BACK},
      {XK_Tab, XK_ISO_Left_Tab, false, VK_TAB},
      {XK_Delete, NoSymbol, false, VK_DELETE},
      {XK_Left, NoSymbol, false, VK_LEFT},
      {XK_Up, NoSymbol, false, VK_UP},
      {XK_Right, NoSymbol, false, VK_RIGHT},
      {XK_Down, NoSymbol, false, VK_DOWN},
      {XK_F1, NoSymbol, false, VK_F1},
      {XK_F11, NoSymbol, false, VK_F11},
      {XK_F12, NoSymbol, false, VK_F12},
      {XK_Prior, NoSymbol, false, VK_PRIOR},
      {XK_Next, NoSymbol, false, VK_NEXT},
      {XK_Home, NoSymbol, false, VK_HOME},
      {XK_End, NoSymbol, false, VK_END},
      {XK_Insert, NoSymbol, false, VK_INSERT},
      {XK_Shift_L, NoSymbol, false, VK_LSHIFT},
      {XK_Shift_R, NoSymbol, false, VK_RSHIFT},
      {XK_Control_L, NoSymbol, false, VK_LCONTROL},
      {XK_Control_R, NoSymbol, false, VK_RCONTROL},
      {XK_Alt_L, XK_Meta_L, false, VK_LMENU},
      {XK_ISO_Level3_Shift, NoSymbol, false, VK_RMENU},
      {XK_semicolon, XK_colon, false, VK_OEM_1},
      {XK_equal, XK_plus, false, VK_OEM_PLUS},
      {XK_comma, XK_less, false, VK_OEM_COMMA},
      {XK_minus, XK_underscore, false, VK_OEM_MINUS},
      {XK_period, XK_greater, false, VK_OEM_PERIOD},
      {XK_slash, XK_question, false, VK_OEM_2},
      {XK_grave, XK_asciitilde, false, VK_OEM_3},
      {XK_bracketleft, XK_braceleft, false, VK_OEM_4},
      {XK_backslash, XK_bar, false, VK_OEM_5},
      {XK_bracketright, XK_braceright, false, VK_OEM_6},
      {XK_apostrophe, XK_quotedbl, false, VK_OEM_7},
      {XK_less, XK_greater, false, VK_OEM_102},
      {XK_udiaeresis, XK_Udiaeresis, false, VK_OEM_1},  // de
      {XK_dead_circumflex, XK_degree, false, VK_OEM_5},
      {XK_ugrave, XK_percent, false, VK_OEM_3},  // fr
      {XK_exclam, XK_section, false, VK_OEM_8},
      // The keypad: digits with Num Lock on, moves with it off.
      {XK_KP_End, XK_KP_1, true, VK_NUMPAD0 + 1},
      {XK_KP_End, XK_KP_1, false, VK_END},
      {XK_KP_Delete, XK_KP_Decimal, true, VK_DECIMAL},
      {XK_KP_Enter, NoSymbol, false, VK_RETURN},
      {XK_KP_Add, NoSymbol, false, VK_ADD},
      {XK_Eacute, NoSymbol, false, 0},
      {NoSymbol, NoSymbol, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(virtualKeyOfKeysyms(c.unshifted, c.shifted, c.numLock), c.code)
        << "keysym 0x" << std::hex << c.unshifted << " num lock " << c.numLock;
  }
}

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windowHeight = 768;
    initInput();
  }
};

TEST_F(MouseTest, InitLeavesEverythingAtZero) {
  EXPECT_EQ(mouse.x, 0);
  EXPECT_EQ(mouse.y, 0);
  EXPECT_EQ(mouse.prevX, 0);
  EXPECT_EQ(mouse.prevY, 0);
  EXPECT_EQ(mouse.pendingX, 0);
  EXPECT_EQ(mouse.pendingY, 0);
  EXPECT_EQ(mouse.leftHeld + mouse.rightHeld + mouse.middleHeld, 0);
}

// The scene's y is 768 minus the window's y, with no clamping: a pointer below the window goes
// negative (768 - 900 = -132) and one above it exceeds the height (768 + 5 = 773).
TEST_F(MouseTest, PositionIsFlippedWithTheCreationHeight) {
  struct Case {
    int windowY, sceneY;
  } cases[] = {{0, 768}, {767, 1}, {900, -132}, {-5, 773}};
  for (const Case& c : cases) {
    onMouseMotion(12, c.windowY);
    mouse.update();
    EXPECT_EQ(mouse.x, 12);
    EXPECT_EQ(mouse.y, c.sceneY) << c.windowY;
  }
  onMouseMotion(20, 100);
  mouse.update();
  EXPECT_EQ(mouse.prevX, 12);
  EXPECT_EQ(mouse.prevY, 773);
  // Every update first moves the current position into the previous one, so a frame without motion
  // ends with both equal and a difference of zero.
  mouse.update();  // no new report: the mouse stays where it was
  EXPECT_EQ(mouse.x, 20);
  EXPECT_EQ(mouse.prevX, 20);
}

// Mouse buttons have no toggle to remember a press: update sees just the flag as the last event
// left it, so a click that starts and ends between frames is lost, unlike a key tap.
TEST_F(MouseTest, ButtonsCountHeldFramesAndQuickClicksAreNotSeen) {
  onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 5);
  mouse.update();
  EXPECT_EQ(mouse.leftHeld, 1);
  mouse.update();
  EXPECT_EQ(mouse.leftHeld, 2);
  onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 5, 5);
  mouse.update();
  EXPECT_EQ(mouse.leftHeld, 0);

  onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 5, 5);
  onMouseButton(GLUT_RIGHT_BUTTON, GLUT_UP, 5, 5);
  mouse.update();
  EXPECT_EQ(mouse.rightHeld, 0);

  onMouseButton(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 7, 8);
  onMouseButton(3, GLUT_DOWN, 9, 10);  // wheel buttons change no flag, only the position
  mouse.update();
  EXPECT_EQ(mouse.middleHeld, 1);
  EXPECT_EQ(mouse.leftHeld + mouse.rightHeld, 0);
  // The latest report wins, so the wheel's (9, 10) replaces the middle button's (7, 8), and y
  // becomes 768 - 10 = 758.
  EXPECT_EQ(mouse.x, 9);
  EXPECT_EQ(mouse.y, 758);
}

}  // namespace
