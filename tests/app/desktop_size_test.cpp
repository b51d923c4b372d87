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
  testsupport::ChildEnd end = testsupport::runInChild(folder.path(), [] {
    alarm(20);
    if (GetSystemMetrics(SM_CXSCREEN) != 1280) _exit(10);
    if (GetSystemMetrics(SM_CYSCREEN) != 1024) _exit(11);
    leaveAMark();
    _exit(markStillThere() ? 0 : 12);
  });
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 0) << "10/11: wrong size, 12: the server reset between the readings "
                                  "and the next client";
}

TEST(DesktopSize, UnknownMetricsAndNoServerGiveZero) {
  testsupport::TempDir folder;
  testsupport::ChildEnd end = testsupport::runInChild(folder.path(), [] {
    alarm(20);
    unsetenv("DISPLAY");
    bool zero = GetSystemMetrics(SM_CXSCREEN) == 0 && GetSystemMetrics(SM_CYSCREEN) == 0 &&
                GetSystemMetrics(2) == 0 && GetSystemMetrics(-1) == 0;
    _exit(zero ? 0 : 1);
  });
  EXPECT_EQ(end.exitStatus, 0);
}

}  // namespace
