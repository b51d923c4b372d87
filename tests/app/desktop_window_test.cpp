// The application window on the desktop: the fitting of a first window into a work area (a table
// of screens and frames), and on a server of the test's own with no window manager, the game's
// window made by App::createWindow inside a work area set on the root window (_NET_WORKAREA), the
// pointer read again after another client resized the window, and a native window's WM_CLASS
// (the class its caller registered) and _NET_WM_ICON (the program's icon pictures, pixel by pixel).
// Each wait is bounded, so a lost event fails the test.
#include <gtest/gtest.h>
// Xlib after gtest: its None and Bool macros clash with gtest's names.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/app.h"
#include "app/glut_backend.h"
#include "app/input.h"
#include "platform/desktop_window.h"
#include "platform/program_location.h"
#include "platform/win32_window.h"
#include "platform/win32_window_testing.h"
#include "tests/support/glut_x_session.h"
#include "tests/support/private_x_server.h"

namespace {

TEST(FitWindowInWorkArea, AskedSizeWhenItFitsElseTheLargestOfItsShapeCentred) {
  struct Case {
    int width, height;
    DesktopRect area;
    FrameExtents frame;
    WindowPlacement expected;
  } cases[] = {
      // Fits with its frame: as asked, placed by the manager.
      {1024, 768, {0, 0, 1280, 1024}, {1, 1, 20, 5}, {1024, 768, false, 0, 0}},
      {1024, 768, {0, 0, 1024, 768}, {0, 0, 0, 0}, {1024, 768, false, 0, 0}},
      // 1024 x 600: the frame's height fills the work area's; centred across.
      {1024, 768, {0, 0, 1024, 600}, {1, 1, 20, 5}, {766, 575, true, 128, 0}},
      {1024, 768, {0, 0, 1024, 600}, {0, 0, 0, 0}, {800, 600, true, 112, 0}},
      // 1366 x 768 with a panel at the bottom.
      {1024, 768, {0, 0, 1366, 740}, {4, 4, 28, 4}, {944, 708, true, 207, 0}},
      // A work area below a top panel, and one narrower than tall: width limits.
      {1024, 768, {0, 40, 1024, 520}, {0, 0, 0, 0}, {693, 520, true, 165, 40}},
      {1024, 768, {100, 0, 600, 1000}, {2, 2, 2, 2}, {596, 447, true, 100, 274}},
      // Nothing to fit into: as asked.
      {1024, 768, {0, 0, 0, 0}, {0, 0, 0, 0}, {1024, 768, false, 0, 0}},
  };
  for (const Case& c : cases) {
    WindowPlacement got = fitWindowInWorkArea(c.width, c.height, c.area, c.frame);
    std::string label = std::to_string(c.area.width) + "x" + std::to_string(c.area.height) +
                        " frame top " + std::to_string(c.frame.top);
    EXPECT_EQ(got.width, c.expected.width) << label;
    EXPECT_EQ(got.height, c.expected.height) << label;
    EXPECT_EQ(got.placed, c.expected.placed) << label;
    if (c.expected.placed) {
      EXPECT_EQ(got.x, c.expected.x) << label;
      EXPECT_EQ(got.y, c.expected.y) << label;
    }
  }
}

testsupport::PrivateXServer* server = nullptr;
Display* other = nullptr;  // a second client: sets the work area, moves the pointer, resizes
Window gameWindow = 0;

bool pumpUntil(const std::function<bool()>& done) { return glutx::pumpUntil(other, done); }

void setWorkArea(long x, long y, long width, long height) {
  long area[4] = {x, y, width, height};
  XChangeProperty(other, DefaultRootWindow(other), XInternAtom(other, "_NET_WORKAREA", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(area), 4);
  XSync(other, False);
}

bool viewable(Window window) { return glutx::viewable(other, window); }

class DesktopWindow : public ::testing::Test {
 protected:
  // One game window for the suite (GLUT starts once per process), made inside a work area of
  // 1280 x 600 below a 40-pixel panel on the server's 1280 x 1024 screen.
  static void SetUpTestSuite() {
    server = new testsupport::PrivateXServer;
    if (server->display().empty()) return;
    server->makeDefault();
    other = XOpenDisplay(server->display().c_str());
    setWorkArea(0, 40, 1280, 600);
    app.createWindow(1024, 768, "desktop-window");
    glutDisplayFunc(glutx::noFrame);
    gameWindow = glXGetCurrentDrawable();
    pumpUntil([] { return viewable(gameWindow); });
  }
  static void TearDownTestSuite() { glutx::endSession(other, server); }
  void SetUp() override {
    if (other == nullptr) GTEST_SKIP() << "no Xvfb";
  }
};

TEST_F(DesktopWindow, FirstWindowIsTheLargestOfItsShapeInsideTheWorkArea) {
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(other, gameWindow, &attributes));
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(other, gameWindow, DefaultRootWindow(other), 0, 0, &x, &y, &child);
  EXPECT_EQ(attributes.width, 800);
  EXPECT_EQ(attributes.height, 600);
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 40);
  // The scene keeps its logical size and stretches.
  EXPECT_EQ(app.width, 1024);
  EXPECT_EQ(app.height, 768);
  EXPECT_EQ(windowWidth, 800.0f);
  EXPECT_EQ(windowHeight, 600.0f);
}

TEST_F(DesktopWindow, WorkAreaIsTheRootsKeptInsideTheScreenElseTheScreen) {
  struct Case {
    long area[4];
    DesktopRect expected;
  } cases[] = {
      {{0, 40, 1280, 600}, {0, 40, 1280, 600}},
      {{-10, 0, 5000, 5000}, {0, 0, 1280, 1024}},  // more than the screen is cut to it
      {{0, 0, 0, 0}, {0, 0, 1280, 1024}},          // empty: the screen
  };
  for (const Case& c : cases) {
    setWorkArea(c.area[0], c.area[1], c.area[2], c.area[3]);
    DesktopRect got = desktopWorkArea();
    EXPECT_EQ(got.x, c.expected.x) << c.area[2];
    EXPECT_EQ(got.y, c.expected.y) << c.area[2];
    EXPECT_EQ(got.width, c.expected.width) << c.area[2];
    EXPECT_EQ(got.height, c.expected.height) << c.area[2];
  }
  XDeleteProperty(other, DefaultRootWindow(other), XInternAtom(other, "_NET_WORKAREA", False));
  XSync(other, False);
  DesktopRect screen = desktopWorkArea();
  EXPECT_EQ(screen.width, 1280);
  EXPECT_EQ(screen.height, 1024);
}

TEST_F(DesktopWindow, GameWindowIsNamedForTheDesktop) {
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(other, gameWindow, &hint));
  EXPECT_EQ(std::string(hint.res_name), programName());
  std::string capitalised = programName();
  capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
  EXPECT_EQ(std::string(hint.res_class), capitalised);
  XFree(hint.res_name);
  XFree(hint.res_class);
}

// A resize that leaves the pointer where it is on the screen still changes where it is in the
// flipped coordinates the frame reads: the reshape reads the pointer again.
TEST_F(DesktopWindow, PointerIsReadAgainAfterAResize) {
  XWarpPointer(other, 0, gameWindow, 0, 0, 0, 0, 100, 100);
  ASSERT_TRUE(pumpUntil([] { return mouse.pendingX == 100 && mouse.pendingY == 500; }))
      << mouse.pendingX << "," << mouse.pendingY;
  XResizeWindow(other, gameWindow, 800, 700);
  ASSERT_TRUE(pumpUntil([] { return windowHeight == 700.0f; }));
  EXPECT_EQ(mouse.pendingX, 100);
  EXPECT_EQ(mouse.pendingY, 600);
  XResizeWindow(other, gameWindow, 800, 600);
  ASSERT_TRUE(pumpUntil([] { return windowHeight == 600.0f; }));
  EXPECT_EQ(mouse.pendingY, 500);
}

LRESULT nativeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The program's icon pictures for this test program, made by ImageMagick where the build tree
// keeps them (icons/SIZExSIZE/NAME.png beside the program); removed again at the end. Four
// layouts: RGBA and RGB pixels (taken apart directly), a palette (through SDL), and RGBA again.
struct IconPictures {
  std::string folder;
  bool made = false;
  IconPictures() {
    const std::string exe = programFilePath();
    if (exe.empty()) return;
    folder = exe.substr(0, exe.rfind('/')) + "/icons";
    std::string name = programName();
    made = std::system(("mkdir -p '" + folder + "/16x16' '" + folder + "/32x32' '" + folder +
                        "/48x48' '" + folder + "/64x64' && " +
                        "convert -size 16x16 'xc:#204080C0' 'PNG32:" + folder + "/16x16/" + name +
                        ".png' && convert -size 32x32 'xc:#FF8000' 'PNG32:" + folder + "/32x32/" +
                        name + ".png' && convert -size 48x48 'xc:#10E0A0' 'PNG24:" + folder +
                        "/48x48/" + name + ".png' && convert -size 64x64 'xc:#3366CC' 'PNG8:" +
                        folder + "/64x64/" + name + ".png'")
                           .c_str()) == 0;
  }
  ~IconPictures() {
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }
};

TEST_F(DesktopWindow, NativeWindowCarriesTheClassItsCallerRegisteredAndTheIcon) {
  IconPictures pictures;
  ASSERT_TRUE(pictures.made) << "ImageMagick could not make the icon pictures";
  ASSERT_EQ(programIconFiles().size(), 4u);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = nativeProcedure;
  windowClass.lpszClassName = "DesktopTestClass";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND window = CreateWindowExA(0, "DesktopTestClass", "native", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(other, win32XWindow(window), &hint));
  EXPECT_EQ(std::string(hint.res_name), programName());
  EXPECT_EQ(std::string(hint.res_class), "DesktopTestClass");
  XFree(hint.res_name);
  XFree(hint.res_class);
  // _NET_WM_ICON: width, height, then ARGB pixels, smallest picture first.
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(
      XGetWindowProperty(other, win32XWindow(window), XInternAtom(other, "_NET_WM_ICON", False), 0,
                         1 << 20, False, XA_CARDINAL, &type, &format, &items, &after, &data),
      Success);
  ASSERT_NE(data, nullptr);
  const long* icon = reinterpret_cast<const long*>(data);
  // Xlib hands 32-bit items over as longs, sign-extended: the low 32 bits are the value.
  auto argb = [&](size_t i) { return static_cast<unsigned long>(icon[i]) & 0xFFFFFFFFul; };
  ASSERT_EQ(items, 2u + 16 * 16 + 2 + 32 * 32 + 2 + 48 * 48 + 2 + 64 * 64);
  EXPECT_EQ(icon[0], 16);
  EXPECT_EQ(icon[1], 16);
  EXPECT_EQ(argb(2), 0xC0204080ul);
  EXPECT_EQ(argb(2 + 255), 0xC0204080ul);
  EXPECT_EQ(icon[258], 32);
  EXPECT_EQ(icon[259], 32);
  EXPECT_EQ(argb(260), 0xFFFF8000ul);
  const size_t rgb = 260 + 32 * 32;
  EXPECT_EQ(icon[rgb], 48);
  EXPECT_EQ(argb(rgb + 2), 0xFF10E0A0ul);
  EXPECT_EQ(argb(rgb + 2 + 48 * 48 - 1), 0xFF10E0A0ul);
  const size_t palette = rgb + 2 + 48 * 48;
  EXPECT_EQ(icon[palette], 64);
  EXPECT_EQ(argb(palette + 2), 0xFF3366CCul);
  EXPECT_EQ(argb(palette + 2 + 64 * 64 - 1), 0xFF3366CCul);
  XFree(data);
  DestroyWindow(window);
}

}  // namespace
