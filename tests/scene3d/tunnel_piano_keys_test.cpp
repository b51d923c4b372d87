// The piano's keyboard table and its hook-up through the frame's key counters:
// noteForKey over every code, and pressPianoKeysFromKeyboard driven by the
// platform keyboard snapshot and keyboard.update (keyHeld).
#include <gtest/gtest.h>

#include <set>

#include "app/input.h"
#include "platform/keyboard_testing.h"
#include "scene3d/piano.h"

namespace {

TEST(NoteForKey, MapsTheTwoKeyboardRows) {
  struct Case {
    int code;
    int note;
  };
  const Case cases[] = {
      {VK_SHIFT, 0},      {VK_OEM_102, 1}, {'Q', 2},      {'W', 3},
      {VK_OEM_3, 19},     {'A', 13},       {'2', 14},     {'K', 14},
      {VK_OEM_COMMA, 13}, {'P', 29},       {VK_BACK, 33}, {VK_RETURN, 34},
      {VK_SPACE, -1},     {0, -1},         {255, -1},     {'1', -1},
      {VK_LSHIFT, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(noteForKey(static_cast<uint16_t>(c.code)), c.note) << c.code;
}

TEST(NoteForKey, EveryNoteHasAKeyAndFortyTwoCodesPlay) {
  std::set<int> notes;
  int playingCodes = 0;
  for (int code = 0; code <= 0xFFFF; ++code) {
    int note = noteForKey(static_cast<uint16_t>(code));
    if (note < 0) continue;
    ++playingCodes;
    notes.insert(note);
  }
  EXPECT_EQ(playingCodes, 42);
  ASSERT_EQ(notes.size(), 35u);
  EXPECT_EQ(*notes.begin(), 0);
  EXPECT_EQ(*notes.rbegin(), 34);
}

class PianoKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platformResetKeyboard();
    keyboard.init();
    piano.init(1, 1, 1, 0, 0, 36);
  }
  // One frame: a new snapshot, then the keys pressed in it go down.
  void frame() {
    keyboard.update();
    pressPianoKeysFromKeyboard(piano);
  }
  Piano piano;
};

TEST_F(PianoKeyboardTest, AKeyPressedThisFramePressesTheKeyAfterItsNote) {
  platformKeyPressed('A');       // note 13
  platformKeyPressed(VK_SHIFT);  // note 0
  frame();
  EXPECT_EQ(piano.press[14], 100);
  EXPECT_EQ(piano.press[1], 100);
  EXPECT_EQ(piano.press[0], 0);
  EXPECT_EQ(piano.press[13], 0);
}

TEST_F(PianoKeyboardTest, AHeldKeyPressesOnlyOnItsFirstFrame) {
  platformKeyPressed('Q');
  frame();
  ASSERT_EQ(piano.press[3], 100);
  piano.press[3] = 40;
  frame();  // keyHeld is 2 now
  EXPECT_EQ(piano.press[3], 40);
}

TEST_F(PianoKeyboardTest, APressAndReleaseBetweenFramesStillPlays) {
  platformKeyPressed('W');
  platformKeyReleased('W');
  frame();
  EXPECT_EQ(piano.press[4], 100);
}

TEST_F(PianoKeyboardTest, NotesBeyondTheDrawnKeysAndSilentKeysPressNothing) {
  piano.init(1, 1, 1, 0, 0, 35);  // keys 1 ... 34: note 34 (Return) has no key
  platformKeyPressed(VK_RETURN);
  platformKeyPressed(VK_SPACE);
  frame();
  for (int key = 0; key < 256; ++key) EXPECT_EQ(piano.press[key], 0) << key;
}

}  // namespace
