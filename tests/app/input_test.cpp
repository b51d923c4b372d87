// Keyboard counters from the platform snapshot, and the mouse state, driven
// through the platform layer's event entry points and the GLUT callbacks.
#include "app/input.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/glut_backend.h"
#include "platform/keyboard.h"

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

// Shifted characters map to the key that types them on a US layout, so '!' gives '1'. The ctrl
// flag settles the ambiguous codes: 8 is Backspace without it and 'H' with it. A character with no
// key, such as 0xC9, gives 0.
TEST(KeyMapping, CharactersAndSpecialKeysGiveVirtualKeyCodes) {
  struct CharCase {
    unsigned char key;
    bool ctrl;
    int code;
  } chars[] = {
      {'a', false, 'A'},
      {'Q', false, 'Q'},
      {'7', false, '7'},
      {'!', false, '1'},
      {'(', false, '9'},
      {' ', false, 32},
      {27, false, 27},
      {13, false, 13},
      {8, false, 8},
      {8, true, 'H'},
      {9, false, 9},
      {1, true, 'A'},
      {127, false, 46},
      {';', false, 186},
      {'+', false, 187},
      {'<', false, 188},
      {'_', false, 189},
      {'>', false, 190},
      {'?', false, 191},
      {'~', false, 192},
      {'{', false, 219},
      {'|', false, 220},
      {'}', false, 221},
      {'"', false, 222},
      {0xA7, false, 223},
      {0xC9, false, 0},
      // Control characters typed with Ctrl stand for their printable key.
      {27, true, 219},
      {0, true, 32},
      {0, false, 0},
      {28, true, 220},
      {29, true, 221},
      {30, true, '6'},
      {31, true, 189},
      {13, true, 'M'},
      {9, true, 'I'},
      {127, true, '8'},
      {26, true, 'Z'},
  };
  for (const CharCase& c : chars) {
    EXPECT_EQ(virtualKeyOfCharacter(c.key, c.ctrl), c.code) << int(c.key) << " ctrl " << c.ctrl;
  }
  struct SpecialCase {
    int key, code;
  } specials[] = {
      {GLUT_KEY_LEFT, 37},     {GLUT_KEY_UP, 38},        {GLUT_KEY_RIGHT, 39},
      {GLUT_KEY_DOWN, 40},     {GLUT_KEY_F1, 112},       {GLUT_KEY_F12, 123},
      {GLUT_KEY_PAGE_UP, 33},  {GLUT_KEY_PAGE_DOWN, 34}, {GLUT_KEY_HOME, 36},
      {GLUT_KEY_END, 35},      {GLUT_KEY_INSERT, 45},    {GLUT_KEY_DELETE, 46},
      {GLUT_KEY_SHIFT_L, 160}, {GLUT_KEY_SHIFT_R, 161},  {GLUT_KEY_CTRL_L, 162},
      {GLUT_KEY_CTRL_R, 163},  {GLUT_KEY_ALT_L, 164},    {GLUT_KEY_ALT_R, 165},
  };
  for (const SpecialCase& c : specials) EXPECT_EQ(virtualKeyOfSpecial(c.key), c.code) << c.key;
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
