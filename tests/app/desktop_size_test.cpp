// The desktop size read before main, on a server of the test's own that resets
// when its last client leaves: both readings go through one connection that stays
// open, so the server keeps what other clients left on it (it has not reset) and
// the window's connection that follows finds it up.
#include <gtest/gtest.h>
// Xlib after gtest: its None and Bool macros clash with gtest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <string>

#include "platform/screen.h"
#include "platform/win32_window_testing.h"
#include "tests/support/private_x_server.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::PrivateXServer;

const char* const kMark = "ZENTROVA_TEST_MARK";

// Another client puts a property on the root window and leaves.
void leaveAMark() {
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) _exit(20);
  Atom mark = XInternAtom(other, kMark, False);
  unsigned char value = 1;
  XChangeProperty(other, DefaultRootWindow(other), mark, XA_INTEGER, 8, PropModeReplace, &value, 1);
  XCloseDisplay(other);
}

// Whether the mark is still on the root window (a reset clears every property).
bool markStillThere() {
  Display* probe = XOpenDisplay(nullptr);
  if (probe == nullptr) return false;
  Atom mark = XInternAtom(probe, kMark, True);
  bool there = false;
  if (mark != None) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(probe, DefaultRootWindow(probe), mark, 0, 1, False, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    there = (type != None);
    if (data != nullptr) XFree(data);
  }
  XCloseDisplay(probe);
  return there;
}

TEST(DesktopSize, ReadThroughOneConnectionThatKeepsTheServerUp) {
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "no Xvfb";
  server.makeDefault();
  testsupport::TempDir folder;
  // A child of its own: a connection opened by this process before DISPLAY was set
  // does not count, and the child's end closes everything it opened.
  testsupport::ChildEnd end = testsupport::runInChild(
      folder.path(),
      [] {
        if (GetSystemMetrics(SM_CXSCREEN) != 1280) _exit(10);
        if (GetSystemMetrics(SM_CYSCREEN) != 1024) _exit(11);
        leaveAMark();
        _exit(markStillThere() ? 0 : 12);
      },
      20);
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 0) << "10/11: wrong size, 12: the server reset between the readings "
                                  "and the next client";
}

// The desktop size opens the connection the native windows then use, and a forked child opens
// one of its own instead of writing into its parent's (two processes on one socket garble both).
// Both processes here are children, so the test program itself keeps no connection.
TEST(DesktopSize, OneConnectionPerProcessSharedWithTheWindows) {
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "no Xvfb";
  testsupport::TempDir folder;
  testsupport::ChildEnd end = testsupport::runInChild(
      folder.path(),
      [&server] {
        server.makeDefault();
        if (GetSystemMetrics(SM_CXSCREEN) != 1280) _exit(10);
        void* ownConnection = win32XDisplay();
        if (ownConnection == nullptr) _exit(11);
        testsupport::ChildEnd child = testsupport::runInChild(".", [ownConnection] {
          if (GetSystemMetrics(SM_CYSCREEN) != 1024) _exit(20);
          _exit(win32XDisplay() != ownConnection ? 0 : 21);
        });
        if (!child.exitedNormally) _exit(12);
        if (child.exitStatus != 0) _exit(child.exitStatus);
        _exit(GetSystemMetrics(SM_CXSCREEN) == 1280 && win32XDisplay() == ownConnection ? 0 : 13);
      },
      20);
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 0) << "10/20: wrong size, 11: the windows' connection is another one, "
                                  "21: the child used its parent's connection, 13: the parent's "
                                  "connection changed";
}

TEST(DesktopSize, UnknownMetricsAndNoServerGiveZero) {
  testsupport::TempDir folder;
  testsupport::ChildEnd end = testsupport::runInChild(
      folder.path(),
      [] {
        unsetenv("DISPLAY");
        bool zero = GetSystemMetrics(SM_CXSCREEN) == 0 && GetSystemMetrics(SM_CYSCREEN) == 0 &&
                    GetSystemMetrics(2) == 0 && GetSystemMetrics(-1) == 0;
        _exit(zero ? 0 : 1);
      },
      20);
  EXPECT_EQ(end.exitStatus, 0);
}

}  // namespace
