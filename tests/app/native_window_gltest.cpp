// The native window layer on a real X server: create with its context and
// viewport, initGL's state and test triangle, WM_SIZE, framing, moving, full
// screen on and off, the process's one pixel format, and X events reaching the
// window procedure through the message pump.
#include <gtest/gtest.h>
// clang-format off
#include "app/native_window.h"
#include <GL/gl.h>
#include <X11/Xlib.h>
#include "app/app.h"
#include "platform/screen.h"
#include "platform/win32_window_testing.h"
#include "tests/support/native_events.h"
// clang-format on

#include <algorithm>

namespace {

using nativeevents::Geometry;

const int kFirstColorBits = 24;

// Releases what create made: the layer itself never does.
void release(NativeWindow& window) {
  wglMakeCurrent(nullptr, nullptr);
  if (window.glContext != nullptr) wglDeleteContext(window.glContext);
  if (window.hwnd != nullptr) DestroyWindow(window.hwnd);
  window = NativeWindow{};
}

// The program's first create, before any test: it fixes the pixel format.
class FirstCreate : public ::testing::Environment {
 public:
  void SetUp() override {
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    NativeWindow first;
    first.create("First", 64, 64, kFirstColorBits, false);
    ASSERT_NE(first.hwnd, nullptr);
    release(first);
  }
};
const ::testing::Environment* const firstCreate =
    ::testing::AddGlobalTestEnvironment(new FirstCreate);

const DWORD kWindowed = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE;

class NativeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windowWidth = 0;
    windowHeight = 0;
    mouse = MouseState{};
  }
  void TearDown() override { release(window_); }

  void createWindowed(int width, int height) {
    window_.create("Native test", width, height, 24, false);
    ASSERT_NE(window_.hwnd, nullptr);
  }

  Geometry geometry() const { return nativeevents::geometryOf(window_.hwnd); }

  DWORD style() const { return static_cast<DWORD>(GetWindowLongA(window_.hwnd, GWL_STYLE)); }

  static void expectViewport(int width, int height) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
  }

  NativeWindow window_;
};

TEST_F(NativeWindowTest, CreateShowsAWindowOfTheClientSizeWithItsContextCurrent) {
  ASSERT_NO_FATAL_FAILURE(createWindowed(320, 240));
  EXPECT_NE(window_.dc, nullptr);
  EXPECT_NE(window_.glContext, nullptr);
  EXPECT_EQ(window_.instance, GetModuleHandleA(nullptr));
  EXPECT_FALSE(window_.fullscreen);
  EXPECT_EQ(window_.width, 320.0f);
  EXPECT_EQ(window_.height, 240.0f);
  EXPECT_EQ(wglGetCurrentContext(), window_.glContext);
  expectViewport(320, 240);
  // The platform sent WM_SIZE with the client size while creating the window.
  EXPECT_EQ(windowWidth, 320.0f);
  EXPECT_EQ(windowHeight, 240.0f);

  EXPECT_EQ(style(), kWindowed);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window_.hwnd, GWL_EXSTYLE)),
            WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
  Geometry g = geometry();
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, 320u);
  EXPECT_EQ(g.height, 240u);
  RECT outer;
  GetWindowRect(window_.hwnd, &outer);
  EXPECT_EQ(outer.right - outer.left, 336);
  EXPECT_EQ(outer.bottom - outer.top, 279);

  ASSERT_TRUE(nativeevents::onServer(window_.hwnd));
  Display* display = nativeevents::windowsDisplay();
  EXPECT_EQ(nativeevents::mapStateOf(window_.hwnd), IsViewable);
  Window focus;
  int revert;
  XGetInputFocus(display, &focus, &revert);
  EXPECT_EQ(focus, win32XWindow(window_.hwnd));
  char* name = nullptr;
  XFetchName(display, win32XWindow(window_.hwnd), &name);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "Native test");
  XFree(name);
}

// Back-buffer pixel at GL window position (x, y), counted from the bottom-left.
struct Rgb {
  int r, g, b;
};
Rgb pixelAt(int x, int y) {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return {rgba[0], rgba[1], rgba[2]};
}
float depthAt(int x, int y) {
  float depth = -1;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}
void expectNear(Rgb actual, Rgb expected) {
  EXPECT_NEAR(actual.r, expected.r, 6);
  EXPECT_NEAR(actual.g, expected.g, 6);
  EXPECT_NEAR(actual.b, expected.b, 6);
}

TEST_F(NativeWindowTest, InitGlSetsTheTwoDimensionalStateAndDrawsTheTestTriangle) {
  ASSERT_NO_FATAL_FAILURE(createWindowed(320, 240));
  glViewport(0, 0, 10, 10);
  glEnable(GL_TEXTURE_2D);
  glClearColor(1, 1, 1, 1);
  window_.initGL();

  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f);
  glGetFloatv(GL_PROJECTION_MATRIX, m);  // x 0..320 to the right, y 0..240 downward
  EXPECT_FLOAT_EQ(m[0], 2.0f / 320);
  EXPECT_FLOAT_EQ(m[5], -2.0f / 240);
  EXPECT_FLOAT_EQ(m[12], -1);
  EXPECT_FLOAT_EQ(m[13], 1);
  expectViewport(320, 240);

  GLint value = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
  glGetIntegerv(GL_LINE_SMOOTH_HINT, &value);
  EXPECT_EQ(value, GL_NICEST);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_REPLACE);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_SMOOTH);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  for (float channel : clear) EXPECT_EQ(channel, 0.0f);

  // The triangle covers the part above the diagonal from the top-left to the bottom-right
  // corner: cyan at the top-left, yellow at the top-right, red at the bottom-right.
  expectNear(pixelAt(318, 238), {253, 253, 2});  // by the yellow corner
  expectNear(pixelAt(318, 2), {253, 2, 2});      // by the red corner
  expectNear(pixelAt(20, 236), {16, 251, 239});  // by the cyan corner
  expectNear(pixelAt(2, 2), {0, 0, 0});          // below the diagonal: cleared
  expectNear(pixelAt(100, 140), {0, 0, 0});
  EXPECT_NEAR(depthAt(318, 238), 0.5f, 0.01f);  // drawn at z = 0 with the depth test on
  EXPECT_EQ(depthAt(2, 2), 1.0f);               // the cleared depth
}

TEST_F(NativeWindowTest, WmSizeTakesUnsignedWordsIntoWindowSizeAndViewport) {
  ASSERT_NO_FATAL_FAILURE(createWindowed(320, 240));
  EXPECT_EQ(NativeWindow::windowProc(window_.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)),
            0);
  EXPECT_EQ(windowWidth, 640.0f);
  EXPECT_EQ(windowHeight, 480.0f);
  expectViewport(640, 480);

  NativeWindow::windowProc(window_.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(0xFFFF, 0x8000));
  EXPECT_EQ(windowWidth, 65535.0f);
  EXPECT_EQ(windowHeight, 32768.0f);
  GLint maxSize[2];
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxSize);
  expectViewport(std::min(65535, maxSize[0]), std::min(32768, maxSize[1]));
}

TEST_F(NativeWindowTest, SetFramedAddsAndRemovesCaptionAndSizingFrame) {
  ASSERT_NO_FATAL_FAILURE(createWindowed(320, 240));
  window_.setFramed(false);
  EXPECT_EQ(style(), kWindowed & ~(WS_CAPTION | WS_THICKFRAME));
  Geometry g = geometry();  // same outer size: the client area takes the frame's room
  EXPECT_EQ(g.width, 336u);
  EXPECT_EQ(g.height, 279u);
  EXPECT_EQ(windowWidth, 336.0f);
  EXPECT_EQ(windowHeight, 279.0f);

  window_.setFramed(true);
  window_.setFramed(true);
  EXPECT_EQ(style(), kWindowed);
  g = geometry();
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.width, 320u);
  EXPECT_EQ(g.height, 240u);
  EXPECT_EQ(windowWidth, 320.0f);
  EXPECT_EQ(window_.width, 320.0f);  // framing leaves the record's size alone
}

TEST_F(NativeWindowTest, MoveToPlacesTheWindowAndSetsSizeAndViewport) {
  ASSERT_NO_FATAL_FAILURE(createWindowed(320, 240));
  window_.moveTo(10, 20, 400, 300);
  Geometry g = geometry();
  EXPECT_EQ(g.x, 10);
  EXPECT_EQ(g.y, 20);
  EXPECT_EQ(g.width, 384u);  // the outer size is 400 x 300
  EXPECT_EQ(g.height, 261u);
  EXPECT_EQ(window_.width, 400.0f);
  EXPECT_EQ(window_.height, 300.0f);
  EXPECT_EQ(windowWidth, 384.0f);
  EXPECT_EQ(windowHeight, 261.0f);
  expectViewport(400, 300);
}

TEST_F(NativeWindowTest, FullscreenWithSizeZeroTakesTheDesktopAndComesBack) {
  const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_NO_FATAL_FAILURE(createWindowed(320, 240));
  window_.setFullscreen(true, 0, 0);
  EXPECT_TRUE(window_.fullscreen);
  EXPECT_EQ(window_.savedWidth, 320);
  EXPECT_EQ(window_.savedHeight, 240);
  EXPECT_EQ(style() & (WS_CAPTION | WS_THICKFRAME), 0u);
  Geometry g = geometry();
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(static_cast<int>(g.width), desktopWidth);
  EXPECT_EQ(static_cast<int>(g.height), desktopHeight);
  EXPECT_EQ(window_.width, static_cast<float>(desktopWidth));
  EXPECT_EQ(windowWidth, static_cast<float>(desktopWidth));
  expectViewport(desktopWidth, desktopHeight);

  window_.setFullscreen(false, 0, 0);  // back to screenWidth x screenHeight
  EXPECT_FALSE(window_.fullscreen);
  EXPECT_EQ(style(), kWindowed);
  g = geometry();  // the remembered client size, framed, at (0, 0)
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, 320u);
  EXPECT_EQ(g.height, 240u);
  RECT outer;
  GetWindowRect(window_.hwnd, &outer);
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 0);
  EXPECT_EQ(outer.right, 336);
  EXPECT_EQ(outer.bottom, 279);
  EXPECT_EQ(window_.width, 320.0f);
  EXPECT_EQ(window_.height, 240.0f);
  EXPECT_EQ(windowWidth, 320.0f);
  EXPECT_EQ(windowHeight, 240.0f);
  expectViewport(320, 240);
}

// The client area and the window's place come back from every round trip unchanged, however
// often it is made and wherever the window stood.
TEST_F(NativeWindowTest, FullscreenRoundTripsRestoreTheClientSizeAndPosition) {
  ASSERT_NO_FATAL_FAILURE(createWindowed(640, 480));
  window_.moveTo(30, 40, 656, 519);  // the outer size of a 640 x 480 client area
  const Geometry before = geometry();
  ASSERT_EQ(before.width, 640u);
  ASSERT_EQ(before.height, 480u);
  RECT outerBefore;
  GetWindowRect(window_.hwnd, &outerBefore);
  for (int trip = 1; trip <= 3; ++trip) {
    SCOPED_TRACE(trip);
    window_.setFullscreen(true, 0, 0);
    ASSERT_TRUE(window_.fullscreen);
    window_.setFullscreen(false, 0, 0);
    EXPECT_FALSE(window_.fullscreen);
    const Geometry after = geometry();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, 640u);
    EXPECT_EQ(after.height, 480u);
    RECT outer;
    GetWindowRect(window_.hwnd, &outer);
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 40);
    EXPECT_EQ(outer.right, outerBefore.right);
    EXPECT_EQ(outer.bottom, outerBefore.bottom);
    EXPECT_EQ(window_.width, 640.0f);
    EXPECT_EQ(window_.height, 480.0f);
    EXPECT_EQ(windowWidth, 640.0f);
    EXPECT_EQ(windowHeight, 480.0f);
    expectViewport(640, 480);
  }
}

TEST_F(NativeWindowTest, ARefusedModeKeepsTheFlagButStillReframesAndMoves) {
  // The server offers no 7777 x 5555 mode, so nothing changes on the shared screen.
  ASSERT_NO_FATAL_FAILURE(createWindowed(320, 240));
  window_.setFullscreen(true, 7777, 5555);
  EXPECT_FALSE(window_.fullscreen);
  EXPECT_EQ(style() & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(window_.width, 7777.0f);
  EXPECT_EQ(geometry().width, 7777u);
  release(window_);

  ASSERT_NO_FATAL_FAILURE(createWindowed(320, 240));
  window_.setFullscreen(true, 0, 0);
  ASSERT_TRUE(window_.fullscreen);
  window_.setFullscreen(false, 7777, 5555);
  EXPECT_TRUE(window_.fullscreen);  // the mode change failed
  EXPECT_EQ(style(), kWindowed);
  Geometry g = geometry();  // the window still comes back with its client size
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.width, 320u);
  EXPECT_EQ(g.height, 240u);
}

TEST_F(NativeWindowTest, CreateInFullScreenUsesAPopupOrFallsBackToAWindow) {
  const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  window_.create("Full", desktopWidth, desktopHeight, 24, true);
  ASSERT_NE(window_.hwnd, nullptr);
  EXPECT_TRUE(window_.fullscreen);
  EXPECT_EQ(style(), WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window_.hwnd, GWL_EXSTYLE)), WS_EX_APPWINDOW);
  Geometry g = geometry();
  EXPECT_EQ(static_cast<int>(g.width), desktopWidth);
  EXPECT_EQ(static_cast<int>(g.height), desktopHeight);
  release(window_);

  // Modes that do not exist are refused: silently windowed. A 16-bit mode on a 24-bit screen,
  // and colour depths of 0 or less, which name no mode at all.
  for (int colorBits : {16, 0, -24}) {
    SCOPED_TRACE(colorBits);
    window_.create("Full", desktopWidth, desktopHeight, colorBits, true);
    ASSERT_NE(window_.hwnd, nullptr);
    EXPECT_FALSE(window_.fullscreen);
    EXPECT_EQ(style(), kWindowed);
    release(window_);
  }
}

TEST_F(NativeWindowTest, EveryCreateKeepsThePixelFormatOfTheFirst) {
  window_.create("Sixteen", 64, 48, 16, false);
  ASSERT_NE(window_.hwnd, nullptr);
  const PIXELFORMATDESCRIPTOR& format = nativePixelFormat();
  EXPECT_EQ(format.cColorBits, kFirstColorBits);
  EXPECT_EQ(format.nSize, 40);
  EXPECT_EQ(format.nVersion, 1);
  EXPECT_EQ(format.dwFlags, 0x25u);
  EXPECT_EQ(format.cDepthBits, 16);
  EXPECT_EQ(format.cAlphaBits + format.cAccumBits + format.cStencilBits + format.cAuxBuffers, 0);

  PIXELFORMATDESCRIPTOR chosen;
  ASSERT_GT(DescribePixelFormat(window_.dc, GetPixelFormat(window_.dc), sizeof chosen, &chosen), 0);
  EXPECT_EQ(chosen.dwFlags & 0x25u, 0x25u);
  EXPECT_GE(chosen.cColorBits, kFirstColorBits);
  EXPECT_GE(chosen.cDepthBits, 16);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GE(depthBits, 16);
}

TEST_F(NativeWindowTest, ThePumpBringsXEventsToTheWindowProcedure) {
  using nativeevents::sendButton;
  ASSERT_NO_FATAL_FAILURE(createWindowed(320, 240));
  nativeevents::sendMotion(window_.hwnd, 0, 5, 10);
  sendButton(window_.hwnd, ButtonPress, Button1, 0, 5, 10);
  sendButton(window_.hwnd, ButtonPress, Button3, Button1Mask, 5, 10);
  sendButton(window_.hwnd, ButtonPress, Button2, Button1Mask | Button3Mask, 5, 10);
  sendButton(window_.hwnd, ButtonPress, Button4, 0, 5, 10);
  sendButton(window_.hwnd, ButtonPress, Button4, 0, 5, 10);
  sendButton(window_.hwnd, ButtonPress, Button5, 0, 5, 10);
  EXPECT_EQ(pumpNativeMessages(), 7);
  EXPECT_EQ(mouse.pendingX, 5);
  EXPECT_EQ(mouse.pendingY, 230);
  EXPECT_TRUE(mouse.leftDown);
  EXPECT_TRUE(mouse.rightDown);
  EXPECT_TRUE(mouse.middleDown);
  EXPECT_EQ(mouse.wheel, 120);

  sendButton(window_.hwnd, ButtonRelease, Button1, Button1Mask, 5, 10);
  sendButton(window_.hwnd, ButtonRelease, Button2, Button2Mask, 5, 10);
  nativeevents::resizeFromOtherClient(window_.hwnd, 500, 400);
  nativeevents::sendMotion(window_.hwnd, 0, -2, 0);
  EXPECT_EQ(pumpNativeMessages(), 4);
  EXPECT_FALSE(mouse.leftDown);
  EXPECT_TRUE(mouse.rightDown);
  EXPECT_FALSE(mouse.middleDown);
  EXPECT_EQ(windowWidth, 500.0f);
  EXPECT_EQ(windowHeight, 400.0f);
  expectViewport(500, 400);
  EXPECT_EQ(mouse.pendingX, -2);
  EXPECT_EQ(mouse.pendingY, 400);  // flipped with the new height
}

}  // namespace
