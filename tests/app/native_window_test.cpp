// The native window layer without a display: the window procedure's mouse and
// close handling driven with crafted messages, the debug texts, the last-error
// text, and the failure paths of create and moveTo (in child processes).
#include "app/native_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "tests/support/test_support.h"

namespace {

class NativeWindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHeight_ = windowHeight;
    mouse = MouseState{};
  }
  void TearDown() override { windowHeight = savedHeight_; }

  static LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) {
    return NativeWindow::windowProc(nullptr, message, wParam, lParam);
  }

 private:
  float savedHeight_ = 0;
};

TEST_F(NativeWindowProcTest, MouseMoveUnpacksSignedWordsAndFlipsY) {
  struct Case {
    float windowHeight;
    LPARAM lParam;
    int pendingX, pendingY;
  };
  const Case cases[] = {
      {768, MAKELPARAM(12, 0), 12, 768},
      {768, MAKELPARAM(12, 767), 12, 1},
      {768, MAKELPARAM(-1, -10), -1, 778},        // beyond the top-left edge while dragging
      {768, MAKELPARAM(32767, 800), 32767, -32},  // beyond the bottom
      {10.5f, MAKELPARAM(0, 20), 0, -9},          // -9.5 truncated toward zero
      {100.75f, MAKELPARAM(3, 0), 3, 100},
      // Only the low 32 bits of lParam carry the position.
      {768, static_cast<LPARAM>(static_cast<uint64_t>(0xFFFFFFFF00000000ull) | 0x0010000A), 10,
       752},
  };
  for (const Case& c : cases) {
    windowHeight = c.windowHeight;
    EXPECT_EQ(send(WM_MOUSEMOVE, MK_LBUTTON, c.lParam), 0);
    EXPECT_EQ(mouse.pendingX, c.pendingX) << std::hex << c.lParam;
    EXPECT_EQ(mouse.pendingY, c.pendingY) << std::hex << c.lParam;
  }
  EXPECT_FALSE(mouse.leftDown);  // the button flags in wParam are not taken over
}

TEST_F(NativeWindowProcTest, ButtonMessagesSetAndClearOnlyTheirOwnFlag) {
  struct Case {
    UINT message;
    bool left, right, middle;  // the flags afterwards, starting from the previous row
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN, true, false, false}, {WM_RBUTTONDOWN, true, true, false},
      {WM_MBUTTONDOWN, true, true, true},   {WM_LBUTTONUP, false, true, true},
      {WM_MBUTTONUP, false, true, false},   {WM_RBUTTONUP, false, false, false},
  };
  mouse.pendingX = 5;
  for (const Case& c : cases) {
    send(c.message, 0, MAKELPARAM(100, 100));
    EXPECT_EQ(mouse.leftDown, c.left) << std::hex << c.message;
    EXPECT_EQ(mouse.rightDown, c.right) << std::hex << c.message;
    EXPECT_EQ(mouse.middleDown, c.middle) << std::hex << c.message;
  }
  EXPECT_EQ(mouse.pendingX, 5);  // button messages leave the position alone
}

TEST_F(NativeWindowProcTest, WheelAddsTheSignedHighWordOfWParam) {
  mouse.wheel = 7;
  send(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, -240), MAKELPARAM(400, 300));
  EXPECT_EQ(mouse.wheel, 7 - 240);
  send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(mouse.wheel, 7 - 120);
  send(WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON | MK_RBUTTON, 0), 0);
  EXPECT_EQ(mouse.wheel, 7 - 120);
}

TEST_F(NativeWindowProcTest, OtherMessagesChangeNothing) {
  mouse.pendingX = 1;
  mouse.pendingY = 2;
  float width = windowWidth;
  for (UINT message : {WM_USER, 0x0003u /* a move */, 0x0100u /* a key */}) {
    EXPECT_EQ(send(message, 0xFFFF, MAKELPARAM(9, 9)), 0);
  }
  EXPECT_EQ(mouse.pendingX, 1);
  EXPECT_EQ(mouse.pendingY, 2);
  EXPECT_EQ(windowWidth, width);
  EXPECT_EQ(mouse.wheel, 0);
}

TEST(NativeWindowClose, WmCloseEndsTheProcessWithStatusZero) {
  testsupport::TempDir folder;
  testsupport::ChildEnd end = testsupport::runInChild(
      folder.path(), [] { NativeWindow::windowProc(nullptr, WM_CLOSE, 0, 0); });
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_FALSE(end.reportWritten);
}

TEST(NativeWindowTexts, MouseTextsPrintTheFrameState) {
  struct Case {
    int x, y, prevX, prevY, leftHeld, rightHeld;
    const char* mouseText;
    const char* motionText;
  };
  const Case cases[] = {
      {12, 34, 10, 30, 1, 0, "x=12 y=34 ML=1 MR=0", "x(old)=12(10) y(old)=34(30)"},
      {-5, 0, -1, 768, 0, 250, "x=-5 y=0 ML=0 MR=250", "x(old)=-5(-1) y(old)=0(768)"},
  };
  for (const Case& c : cases) {
    MouseState state{};
    state.x = c.x;
    state.y = c.y;
    state.prevX = c.prevX;
    state.prevY = c.prevY;
    state.leftHeld = c.leftHeld;
    state.rightHeld = c.rightHeld;
    state.middleHeld = 99;  // not shown
    EXPECT_EQ(NativeWindow::mouseText(state), c.mouseText);
    EXPECT_EQ(NativeWindow::mouseMotionText(state), c.motionText);
  }
}

TEST(NativeWindowTexts, LastErrorTextIsThePlatformsTextOrEmpty) {
  MoveWindow(nullptr, 0, 0, 1, 1, TRUE);
  EXPECT_EQ(NativeWindow::lastErrorText(), "The window handle is not valid.\r\n");
  SetLastError(0);
  EXPECT_EQ(NativeWindow::lastErrorText(), "The operation completed successfully.\r\n");
  SetLastError(987654);
  EXPECT_EQ(NativeWindow::lastErrorText(), "");
}

TEST(NativeWindowMove, AFailedMoveIsFatal) {
  testsupport::TempDir folder;
  testsupport::ChildEnd end = testsupport::runInChild(folder.path(), [] {
    NativeWindow window;  // never created: the platform refuses to move its window
    window.moveTo(0, 0, 100, 100);
  });
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_TRUE(end.reportWritten);
  EXPECT_EQ(end.report, "GetProcessId");
}

// Runs create attempts in a child without a display; its stderr and a summary of the record
// land in the folder.
struct CreateOutcome {
  std::string stderrText;
  std::string summary;
};

CreateOutcome createWithoutDisplay(void (*attempts)(FILE* summary)) {
  testsupport::TempDir folder;
  testsupport::ChildEnd end = testsupport::runInChild(folder.path(), [attempts] {
    unsetenv("DISPLAY");
    std::freopen("stderr.txt", "w", stderr);
    FILE* summary = std::fopen("summary.txt", "w");
    attempts(summary);
    std::fclose(summary);
    std::fflush(stderr);
    std::_Exit(42);
  });
  EXPECT_EQ(end.exitStatus, 42);
  return {testsupport::readFile(folder.file("stderr.txt")),
          testsupport::readFile(folder.file("summary.txt"))};
}

void printRecord(FILE* summary, const NativeWindow& window) {
  std::fprintf(summary, "hwnd=%d dc=%d gl=%d fullscreen=%d instance=%d;", window.hwnd != nullptr,
               window.dc != nullptr, window.glContext != nullptr, window.fullscreen,
               window.instance != nullptr);
}

TEST(NativeWindowCreate, AWindowThatCannotBeCreatedShowsItsMessageBox) {
  CreateOutcome outcome = createWithoutDisplay([](FILE* summary) {
    NativeWindow window;
    window.create("No display", 320, 240, 24, true);  // the mode change fails too: windowed
    printRecord(summary, window);
    // The class stays registered: a second try fails at the window again, not at the class.
    window.create("No display", 320, 240, 24, false);
    printRecord(summary, window);
  });
  EXPECT_EQ(outcome.stderrText, "ERROR: Window Creation Error.\nERROR: Window Creation Error.\n");
  EXPECT_EQ(outcome.summary,
            "hwnd=0 dc=0 gl=0 fullscreen=0 instance=1;hwnd=0 dc=0 gl=0 fullscreen=0 instance=1;");
}

TEST(NativeWindowCreate, AClassThatCannotBeRegisteredShowsItsMessageBox) {
  CreateOutcome outcome = createWithoutDisplay([](FILE* summary) {
    // Fill the platform's class table so "OpenGL" finds no room.
    static char names[64][16];
    for (int i = 0; i < 64; ++i) {
      std::snprintf(names[i], sizeof names[i], "Filler%d", i);
      WNDCLASSA filler{};
      filler.lpfnWndProc = DefWindowProcA;
      filler.lpszClassName = names[i];
      RegisterClassA(&filler);
    }
    NativeWindow window;
    window.create("Full", 320, 240, 24, false);
    printRecord(summary, window);
  });
  EXPECT_EQ(outcome.stderrText, "ERROR: Failed To Register The Window Class.\n");
  EXPECT_EQ(outcome.summary, "hwnd=0 dc=0 gl=0 fullscreen=0 instance=1;");
}

TEST(NativeWindowCreate, ThePixelFormatIsFilledByTheFirstCreateOnly) {
  CreateOutcome outcome = createWithoutDisplay([](FILE* summary) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&nativePixelFormat());
    NativeWindow first, second;
    first.create("a", 10, 10, 16, false);
    PIXELFORMATDESCRIPTOR afterFirst = nativePixelFormat();
    second.create("b", 10, 10, 32, false);
    bool unchanged = std::memcmp(&afterFirst, bytes, sizeof afterFirst) == 0;
    for (size_t i = 0; i < sizeof(PIXELFORMATDESCRIPTOR); ++i)
      std::fprintf(summary, "%02x", bytes[i]);
    std::fprintf(summary, " unchanged=%d", unchanged);
  });
  // size 40, version 1, flags 0x25, RGBA, 16 colour bits, 16 depth bits, the rest zero.
  EXPECT_EQ(outcome.summary,
            "28000100250000000010000000000000000000000000001000000000000000000000000000000000"
            " unchanged=1");
}

}  // namespace
