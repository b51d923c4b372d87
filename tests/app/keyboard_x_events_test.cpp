// The keyboard snapshot fed by real X events, on a server of the test's own: key
// events sent through the server to a GLUT window, focus moved away and back by
// another client (the server's own focus-change events), and Ctrl chords that
// give control characters. Each wait is bounded, so a lost event fails the test.
#include <gtest/gtest.h>
// Xlib after gtest: its None and Bool macros clash with gtest's names.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/glut_backend.h"
#include "app/input.h"
#include "platform/keyboard.h"
#include "platform/keyboard_testing.h"
#include "tests/support/glut_x_session.h"
#include "tests/support/private_x_server.h"

namespace {

testsupport::PrivateXServer* server = nullptr;
Display* other = nullptr;  // a second client: sends events and moves the focus
Window gameWindow = 0;
Window elsewhere = 0;  // another client's window that takes the focus
unsigned long eventTime = 1;

bool pumpUntil(const std::function<bool()>& done) { return glutx::pumpUntil(other, done); }

// Lets every event sent so far reach the window (a round trip through GLUT's connection).
void settle() {
  XSync(other, False);
  XSync(glXGetCurrentDisplay(), False);
  glutMainLoopEvent();
}

void sendKey(int type, KeySym keysym, unsigned state) {
  XEvent event{};
  event.xkey.type = type;
  event.xkey.window = gameWindow;
  event.xkey.root = DefaultRootWindow(other);
  event.xkey.time = ++eventTime;  // distinct times: GLUT takes a same-time pair for repeat
  event.xkey.state = state;
  event.xkey.keycode = XKeysymToKeycode(other, keysym);
  event.xkey.same_screen = True;
  XSendEvent(other, gameWindow, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  settle();
}

Window focusedWindow() {
  Window focus;
  int revert;
  XGetInputFocus(other, &focus, &revert);
  return focus;
}

void focusOn(Window window) {
  XSetInputFocus(other, window, RevertToPointerRoot, CurrentTime);
  XSync(other, False);
  settle();
}

bool viewable(Window window) { return glutx::viewable(other, window); }

class KeyboardXEvents : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new testsupport::PrivateXServer;
    if (server->display().empty()) return;
    server->makeDefault();
    static char name[] = "keyboard-x-events";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(320, 240);
    glutCreateWindow("keyboard-x-events");
    installKeyboardCallbacks();
    glutDisplayFunc(glutx::noFrame);
    gameWindow = glXGetCurrentDrawable();
    other = XOpenDisplay(server->display().c_str());
    elsewhere = XCreateSimpleWindow(other, DefaultRootWindow(other), 400, 0, 100, 100, 0, 0, 0);
    XMapWindow(other, elsewhere);
    pumpUntil([] { return viewable(gameWindow) && viewable(elsewhere); });
  }
  // The server goes with the suite, after GLUT has closed its connection to it.
  static void TearDownTestSuite() { glutx::endSession(other, server); }
  void SetUp() override {
    if (other == nullptr) GTEST_SKIP() << "no Xvfb";
    focusOn(gameWindow);
    platformResetKeyboard();
    keyboard.init();
  }
};

TEST_F(KeyboardXEvents, KeysHeldWhenTheFocusLeavesAreReleased) {
  ASSERT_EQ(focusedWindow(), gameWindow);
  sendKey(KeyPress, XK_Right, 0);
  sendKey(KeyPress, XK_a, 0);
  keyboard.update();
  ASSERT_EQ(keyHeld[VK_RIGHT], 1);
  ASSERT_EQ(keyHeld['A'], 1);

  // The focus goes to another window; the keys are released there, unseen here.
  focusOn(elsewhere);
  ASSERT_EQ(focusedWindow(), elsewhere);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_RIGHT], 0);
  EXPECT_EQ(keyHeld['A'], 0);

  focusOn(gameWindow);
  for (int frame = 0; frame < 3; ++frame) {
    keyboard.update();
    EXPECT_EQ(keyHeld[VK_RIGHT], 0) << "frame " << frame << " after the focus came back";
  }
  // A new press after the focus came back counts again from 1.
  sendKey(KeyPress, XK_Right, 0);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_RIGHT], 1);
  sendKey(KeyRelease, XK_Right, 0);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_RIGHT], 0);
}

TEST_F(KeyboardXEvents, FocusLeavingWithNoKeyDownChangesNothing) {
  focusOn(elsewhere);
  focusOn(gameWindow);
  keyboard.update();
  EXPECT_FALSE(anyKeyHeld());
  sendKey(KeyPress, XK_space, 0);
  sendKey(KeyRelease, XK_space, 0);
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_SPACE], 1);  // a whole press between frames is still seen
}

TEST_F(KeyboardXEvents, CtrlChordsGiveThePressedKeyNeverEscapeOrReturn) {
  struct Case {
    KeySym keysym;
    int virtualKey;
  } cases[] = {
      {XK_bracketleft, VK_OEM_4},
      {XK_space, VK_SPACE},
      {XK_bracketright, VK_OEM_6},
      {XK_backslash, VK_OEM_5},
      {XK_m, 'M'},
      {XK_i, 'I'},
      {XK_h, 'H'},
      {XK_Escape, VK_ESCAPE},  // the key is known, so never taken for Ctrl+[
  };
  for (const Case& c : cases) {
    SetUp();
    sendKey(KeyPress, XK_Control_L, 0);
    sendKey(KeyPress, c.keysym, ControlMask);
    keyboard.update();
    EXPECT_EQ(keyHeld[c.virtualKey], 1) << "keysym " << c.keysym;
    for (int controlKey : {VK_ESCAPE, VK_RETURN, VK_TAB, VK_BACK}) {
      if (controlKey == c.virtualKey) continue;
      EXPECT_EQ(keyHeld[controlKey], 0) << "keysym " << c.keysym << " gave " << controlKey;
    }
    sendKey(KeyRelease, c.keysym, ControlMask);
    sendKey(KeyRelease, XK_Control_L, ControlMask);
    keyboard.update();
    EXPECT_FALSE(anyKeyHeld()) << "keysym " << c.keysym << " left a key held";
  }
}

TEST_F(KeyboardXEvents, SpaceReleasedWithCtrlDownIsReleased) {
  sendKey(KeyPress, XK_space, 0);
  keyboard.update();
  ASSERT_EQ(keyHeld[VK_SPACE], 1);
  sendKey(KeyPress, XK_Control_L, 0);
  sendKey(KeyRelease, XK_space, ControlMask);  // arrives as character 0
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_SPACE], 0);
  sendKey(KeyRelease, XK_Control_L, ControlMask);
}

// Typed keys (through the server's test extension, by xdotool): the keyboard is
// really down, so Ctrl+Escape is still Escape while Ctrl+[ is the bracket key.
TEST_F(KeyboardXEvents, TypedCtrlChordsFollowThePhysicalKey) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  struct Case {
    const char* keys;
    int virtualKey, notKey;
  } cases[] = {
      {"ctrl+bracketleft", VK_OEM_4, VK_ESCAPE},
      {"ctrl+Escape", VK_ESCAPE, VK_OEM_4},
      {"ctrl+space", VK_SPACE, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string down = "timeout 10 xdotool keydown " + std::string(c.keys);
    ASSERT_EQ(std::system(down.c_str()), 0);
    int virtualKey = c.virtualKey;
    EXPECT_TRUE(pumpUntil([&] {
      unsigned char keys[256];
      GetKeyboardState(keys);
      return (keys[virtualKey] & 0x80) != 0;
    })) << c.keys;
    keyboard.update();
    EXPECT_EQ(keyHeld[c.virtualKey], 1) << c.keys;
    if (c.notKey != 0) {
      EXPECT_EQ(keyHeld[c.notKey], 0) << c.keys;
    }
    std::string up = "timeout 10 xdotool keyup " + std::string(c.keys);
    ASSERT_EQ(std::system(up.c_str()), 0);
    EXPECT_TRUE(pumpUntil([] {
      unsigned char keys[256];
      GetKeyboardState(keys);
      for (unsigned char k : keys)
        if (k & 0x80) return false;
      return true;
    })) << c.keys
        << " left a key held";
  }
}

// Runs a command of the X tools (xdotool, setxkbmap) on the test's server,
// bounded in time; false when it failed or is not installed.
bool runTool(const std::string& command) {
  std::string line = "timeout 10 " + command + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

bool snapshotHas(int virtualKey) {
  unsigned char keys[256];
  GetKeyboardState(keys);
  return (keys[virtualKey] & 0x80) != 0;
}

bool snapshotEmpty() {
  unsigned char keys[256];
  GetKeyboardState(keys);
  for (unsigned char k : keys) {
    if (k & 0x80) return false;
  }
  return true;
}

std::string windowArgument(Window window) { return " --window " + std::to_string(window); }

class KeyboardLayouts : public KeyboardXEvents {
 protected:
  void SetUp() override {
    KeyboardXEvents::SetUp();
    if (IsSkipped()) return;
    if (std::system("(command -v xdotool && command -v setxkbmap) >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "no xdotool or setxkbmap";
    }
  }
  void TearDown() override { runTool("setxkbmap -display " + server->display() + " us"); }
  void useLayout(const char* layout) {
    ASSERT_TRUE(runTool("setxkbmap -display " + server->display() + " " + layout)) << layout;
    settle();
  }
};

// Typed keys (the server's test extension) on the layouts de and fr: a key's
// code is its physical key's, so the French number row gives digits and
// letters follow the layout.
TEST_F(KeyboardLayouts, KeysGiveTheCodesOfTheirLayout) {
  struct Case {
    const char* layout;
    const char* keysym;  // as xdotool names it; typed on the key that gives it
    int virtualKey;
  } cases[] = {
      {"fr", "ampersand", '1'},   {"fr", "eacute", '2'},      {"fr", "parenleft", '5'},
      {"fr", "agrave", '0'},      {"fr", "a", 'A'},           {"fr", "w", 'W'},
      {"fr", "exclam", VK_OEM_8}, {"fr", "ugrave", VK_OEM_3}, {"de", "3", '3'},
      {"de", "z", 'Z'},           {"de", "ssharp", VK_OEM_4}, {"de", "udiaeresis", VK_OEM_1},
  };
  const char* current = "";
  for (const Case& c : cases) {
    if (std::string(current) != c.layout) useLayout(current = c.layout);
    platformResetKeyboard();
    keyboard.init();
    ASSERT_TRUE(runTool(std::string("xdotool keydown ") + c.keysym)) << c.keysym;
    int virtualKey = c.virtualKey;
    EXPECT_TRUE(pumpUntil([&] { return snapshotHas(virtualKey); }))
        << c.layout << " " << c.keysym << " did not give " << c.virtualKey;
    ASSERT_TRUE(runTool(std::string("xdotool keyup ") + c.keysym));
    EXPECT_TRUE(pumpUntil(snapshotEmpty)) << c.layout << " " << c.keysym << " left a key held";
  }
}

// On de, Shift turns 3 into the section sign: pressed between the 3's press and
// its release, the release is still the 3's.
TEST_F(KeyboardLayouts, ShiftBetweenPressAndReleaseKeepsTheCode) {
  useLayout("de");
  ASSERT_TRUE(runTool("xdotool keydown 3"));
  ASSERT_TRUE(pumpUntil([] { return snapshotHas('3'); }));
  ASSERT_TRUE(runTool("xdotool keydown Shift_L"));
  ASSERT_TRUE(pumpUntil([] { return snapshotHas(VK_SHIFT); }));
  ASSERT_TRUE(runTool("xdotool keyup 3"));
  EXPECT_TRUE(pumpUntil([] { return !snapshotHas('3'); })) << "3 stayed down";
  EXPECT_TRUE(snapshotHas(VK_LSHIFT));
  ASSERT_TRUE(runTool("xdotool keyup Shift_L"));
  EXPECT_TRUE(pumpUntil(snapshotEmpty));
}

// A key still held when the focus comes back is held again; one released while
// the focus was away stays up.
TEST_F(KeyboardLayouts, FocusComingBackTakesTheKeyboardAsItIs) {
  ASSERT_TRUE(runTool("xdotool keydown Right"));
  ASSERT_TRUE(pumpUntil([] { return snapshotHas(VK_RIGHT); }));
  ASSERT_TRUE(runTool("xdotool keydown space"));
  ASSERT_TRUE(pumpUntil([] { return snapshotHas(VK_SPACE); }));
  keyboard.update();
  focusOn(elsewhere);
  EXPECT_TRUE(pumpUntil(snapshotEmpty)) << "keys held after the focus left";
  ASSERT_TRUE(runTool("xdotool keyup space"));
  focusOn(gameWindow);
  EXPECT_TRUE(pumpUntil([] { return snapshotHas(VK_RIGHT); })) << "Right read as up";
  keyboard.update();
  EXPECT_GT(keyHeld[VK_RIGHT], 0);
  EXPECT_EQ(keyHeld[VK_SPACE], 0);
  ASSERT_TRUE(runTool("xdotool keyup Right"));
  EXPECT_TRUE(pumpUntil(snapshotEmpty));
}

// With no window manager the keyboard follows the pointer: a key released while
// the pointer is outside the window is up once the pointer is back.
TEST_F(KeyboardLayouts, KeyReleasedWithThePointerOutsideIsUpWhenItComesBack) {
  XSetInputFocus(other, PointerRoot, RevertToPointerRoot, CurrentTime);
  settle();
  ASSERT_TRUE(runTool("xdotool mousemove" + windowArgument(gameWindow) + " 20 20"));
  ASSERT_TRUE(runTool("xdotool keydown Right"));
  ASSERT_TRUE(pumpUntil([] { return snapshotHas(VK_RIGHT); }));
  keyboard.update();
  ASSERT_TRUE(runTool("xdotool mousemove 700 700"));  // over the root window
  ASSERT_TRUE(runTool("xdotool keyup Right"));
  settle();
  ASSERT_TRUE(runTool("xdotool mousemove" + windowArgument(gameWindow) + " 30 30"));
  EXPECT_TRUE(pumpUntil([] { return !snapshotHas(VK_RIGHT); })) << "Right still held";
  keyboard.update();
  EXPECT_EQ(keyHeld[VK_RIGHT], 0);
}

// F11 and Alt+Return, typed, are counted as full-screen switches and still reach
// the snapshot as keys; other keys and chords are not counted.
TEST_F(KeyboardLayouts, FullScreenKeysAreCountedAndStillKeys) {
  struct Case {
    const char* keys;  // as xdotool types them
    int virtualKey;    // the key whose toggle bit the press flips
    int toggles;
  } cases[] = {
      {"F11", VK_F11, 1},      {"alt+Return", VK_RETURN, 1},      {"Return", VK_RETURN, 0},
      {"ctrl+F11", VK_F11, 0}, {"ctrl+alt+Return", VK_RETURN, 0}, {"F12", VK_F12, 0},
  };
  for (const Case& c : cases) {
    platformResetKeyboard();
    keyboard.init();
    takeFullScreenToggles();
    ASSERT_TRUE(runTool(std::string("xdotool key ") + c.keys)) << c.keys;
    int virtualKey = c.virtualKey;
    EXPECT_TRUE(pumpUntil([&] {
      unsigned char keys[256];
      GetKeyboardState(keys);
      return (keys[virtualKey] & 0x01) != 0 && snapshotEmpty();
    })) << c.keys
        << " did not reach the snapshot";
    EXPECT_EQ(takeFullScreenToggles(), c.toggles) << c.keys;
  }
}

}  // namespace
