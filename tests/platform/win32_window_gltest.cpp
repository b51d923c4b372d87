// The desktop window calls on a real X server: X windows and their decorations,
// styles and frames, moving and showing, the message pump turning X events into
// window-procedure calls, pixel formats and OpenGL contexts, display modes.
// gtest comes before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>
// clang-format off
#include <GL/gl.h>
#include <X11/Xlib.h>
// clang-format on

#include <vector>

#include "platform/win32_window.h"
#include "platform/win32_window_testing.h"
#include "tests/support/native_events.h"

namespace {

using nativeevents::Geometry;
using nativeevents::geometryOf;
using nativeevents::mapStateOf;
using nativeevents::onServer;
using nativeevents::sendButton;
using nativeevents::sendMotion;
using nativeevents::sendProtocol;
using nativeevents::windowsDisplay;

// One call of the window procedure, kept as it came, so a test can check the order of the messages
// as well as their contents.
struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// At namespace scope because a window procedure is a plain function with no room for a fixture
// pointer. It carries over from one test to the next unless emptied, which TearDown does last,
// after the windows are destroyed.
std::vector<Received> received;

// The record is made before the default handling, so a WM_CLOSE is still on the list after
// DefWindowProcA has destroyed the window.
LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  received.push_back({window, message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<UINT> messagesReceived() {
  std::vector<UINT> messages;
  for (const Received& r : received) messages.push_back(r.message);
  return messages;
}

class Win32WindowTest : public ::testing::Test {
 protected:
  // Runs once for the suite, because registering the same class name a second time fails. Every
  // window from make depends on this class and so reports to recordingProc.
  static void SetUpTestSuite() {
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "PlatformTest";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
  }

  // The current context is released first, while its window still exists. A handle that a test has
  // already destroyed, or a null one from a failed creation, does no harm here: DestroyWindow just
  // returns FALSE for it.
  void TearDown() override {
    wglMakeCurrent(nullptr, nullptr);
    for (HWND window : made_) DestroyWindow(window);
    made_.clear();
    received.clear();
  }

  // A window of our class with that outer rectangle; what creation sent is forgotten.
  HWND make(DWORD style, int x, int y, int width, int height) {
    // The messages sent during creation are still in received when this returns. A test that
    // counts later messages has to clear the list itself first.
    HWND window = CreateWindowExA(0, "PlatformTest", "Platform test", style, x, y, width, height,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(window, nullptr) << "error " << GetLastError();
    made_.push_back(window);
    return window;
  }

  // The decorations word of the window-manager hints, -1 without hints.
  static long decorationsOf(HWND window) {
    // Asking for a property of a window the server doesn't have raises an X error, and Xlib's
    // default handler for those ends the process.
    if (!onServer(window)) return -1;
    Atom hintsAtom = XInternAtom(windowsDisplay(), "_MOTIF_WM_HINTS", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Xlib returns a property of format 32 as an array of long, even where long has 64 bits, which
    // is why the data is read through a long pointer. The five items are flags, functions,
    // decorations, input mode and status, so the decorations are at index 2.
    XGetWindowProperty(windowsDisplay(), win32XWindow(window), hintsAtom, 0, 5, False, hintsAtom,
                       &type, &format, &count, &after, &data);
    long decorations = -1;
    if (data != nullptr && count == 5) {
      long* hints = reinterpret_cast<long*>(data);
      EXPECT_EQ(hints[0], 2);  // only the decorations are hinted
      decorations = hints[2];
    }
    // Xlib allocated the block, so it is freed even when its item count was not the expected five.
    if (data != nullptr) XFree(data);
    return decorations;
  }

  // Every handle that make returned, including those a test destroys itself.
  std::vector<HWND> made_;
};

// The frame of this style is 8 wide at the left, right and bottom and 31 high at the top. The
// outer rectangle is therefore 16 wider and 39 higher than the client area, which is where the
// sizes in these tests come from.
const DWORD kFramed = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

TEST_F(Win32WindowTest, CreateMakesAnXWindowOfTheClientSizeAndSendsItsSize) {
  // The client area is 216 - 16 = 200 wide and 139 - 39 = 100 high.
  HWND window = make(kFramed, 30, 40, 216, 139);
  Geometry g = geometryOf(window);
  // The X window has the size of the client area but the position of the outer rectangle: the 8
  // and 31 of the frame are not added to 30 and 40.
  EXPECT_EQ(g.x, 30);
  EXPECT_EQ(g.y, 40);
  EXPECT_EQ(g.width, 200u);
  EXPECT_EQ(g.height, 100u);
  // Creation sends one WM_SIZE, although this window is not shown yet.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].window, window);
  EXPECT_EQ(received[0].message, WM_SIZE);
  EXPECT_EQ(received[0].lParam, MAKELPARAM(200, 100));
  RECT client, outer;
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
  EXPECT_EQ(outer.left, 30);
  // The outer rectangle comes back as it was requested: 30 + 216 = 246 and 40 + 139 = 179.
  EXPECT_EQ(outer.right, 246);
  EXPECT_EQ(outer.bottom, 179);

  char* name = nullptr;
  XFetchName(windowsDisplay(), win32XWindow(window), &name);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "Platform test");
  XFree(name);
  Atom* protocols = nullptr;
  int count = 0;
  // Announcing WM_DELETE_WINDOW makes a window manager send a message when the user closes the
  // window. Without it, the usual answer to the close button is to cut the client's connection.
  XGetWMProtocols(windowsDisplay(), win32XWindow(window), &protocols, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(protocols[0], XInternAtom(windowsDisplay(), "WM_DELETE_WINDOW", False));
  XFree(protocols);
  EXPECT_EQ(mapStateOf(window), IsUnmapped);
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), static_cast<LONG>(kFramed));

  // With WS_VISIBLE the window is mapped, and viewable, by the time creation returns.
  HWND visible = make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  EXPECT_EQ(mapStateOf(visible), IsViewable);
  EXPECT_EQ(GetWindowLongA(visible, GWL_STYLE), static_cast<LONG>(WS_POPUP | WS_VISIBLE));
}

TEST_F(Win32WindowTest, TheStyleDecidesTheDecorations) {
  struct Case {
    DWORD style;
    long decorations;
  };
  // WS_CAPTION contains WS_BORDER, so it gives 2 and 8 together; WS_SYSMENU adds 16. For kFramed
  // the sum is 126. A bare popup must have hints that say 0, which differs from the -1 of a window
  // without hints.
  const Case cases[] = {
      {kFramed, 2 | 4 | 8 | 16 | 32 | 64},  // border, resize, title, menu, minimise, maximise
      {WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0},
      {WS_CAPTION | WS_SYSMENU, 2 | 8 | 16},
      {WS_POPUP | WS_BORDER, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decorationsOf(make(c.style, 0, 0, 100, 100)), c.decorations) << std::hex << c.style;
  }
}

TEST_F(Win32WindowTest, ANewStyleTakesEffectWithFrameChanged) {
  HWND window = make(kFramed, 0, 0, 216, 139);
  received.clear();
  // Taking out WS_CAPTION removes the border and the title, and WS_THICKFRAME the resize handles.
  // The system menu and the two size boxes stay, so 126 drops to 16 + 32 + 64 = 112.
  const DWORD frameless = kFramed & ~(WS_CAPTION | WS_THICKFRAME);
  EXPECT_EQ(SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(frameless)),
            static_cast<LONG>(kFramed));
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), static_cast<LONG>(frameless));
  // Storing the style changes only what GetWindowLongA reports. Until SetWindowPos is called with
  // SWP_FRAMECHANGED, the decorations and the client size are the old ones and no message is sent.
  EXPECT_EQ(decorationsOf(window), 126);
  EXPECT_EQ(geometryOf(window).width, 200u);
  EXPECT_TRUE(received.empty());

  // The no-size and no-move flags make SetWindowPos ignore the four zeros passed below, leaving
  // the frame change as its only effect.
  const UINT keep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
  EXPECT_EQ(keep, 0x37u);
  EXPECT_EQ(SetWindowPos(window, nullptr, 0, 0, 0, 0, keep), TRUE);
  EXPECT_EQ(decorationsOf(window), 16 | 32 | 64);
  Geometry g = geometryOf(window);
  EXPECT_EQ(g.width, 216u);  // the outer size stays; the client area takes the frame's room
  EXPECT_EQ(g.height, 139u);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].lParam, MAKELPARAM(216, 139));

  // A return of 0 can mean failure or a previous value of 0, so the last error is what tells this
  // bad index from the valid call after it.
  EXPECT_EQ(SetWindowLongA(window, 7, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  EXPECT_EQ(SetWindowLongA(window, GWL_EXSTYLE, WS_EX_APPWINDOW), 0);
  EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE), static_cast<LONG>(WS_EX_APPWINDOW));
}

TEST_F(Win32WindowTest, MoveWindowResizesTheXWindowAndSendsEachNewSizeOnce) {
  HWND window = make(kFramed, 0, 0, 216, 139);
  received.clear();
  // Less the frame, 316 x 239 leaves a client area of 300 x 200.
  EXPECT_EQ(MoveWindow(window, 50, 60, 316, 239, TRUE), TRUE);
  Geometry g = geometryOf(window);
  EXPECT_EQ(g.x, 50);
  EXPECT_EQ(g.y, 60);
  EXPECT_EQ(g.width, 300u);
  EXPECT_EQ(g.height, 200u);
  EXPECT_EQ(MoveWindow(window, 70, 80, 316, 239, TRUE), TRUE);  // a move alone sends no size
  EXPECT_EQ(geometryOf(window).x, 70);
  EXPECT_EQ(MoveWindow(window, 70, 80, 416, 339, TRUE), TRUE);
  // Waits until the server has handled the requests, so its notices about them have arrived before
  // the pump runs. False keeps those events in the queue instead of discarding them.
  XSync(windowsDisplay(), False);
  // The server's notices of our own resizes add nothing, not even the stale 300 x 200 one
  // that arrives after the size has moved on to 400 x 300.
  EXPECT_EQ(pumpNativeMessages(), 0);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].message, WM_SIZE);
  EXPECT_EQ(received[0].lParam, MAKELPARAM(300, 200));
  EXPECT_EQ(received[1].lParam, MAKELPARAM(400, 300));

  // -5 - 16 and 10 - 39 are both negative, and X accepts no window with a side of zero, so each
  // side is raised to 1.
  EXPECT_EQ(MoveWindow(window, 0, 0, -5, 10, TRUE), TRUE);  // smaller than the frame: 1 x 1
  g = geometryOf(window);
  EXPECT_EQ(g.width, 1u);
  EXPECT_EQ(g.height, 1u);
}

TEST_F(Win32WindowTest, ShowWindowMapsAndFocusFollowsViewableWindows) {
  HWND window = make(WS_POPUP, 0, 0, 80, 60);
  // X answers a focus request for a window that is not viewable with an error, so the call has to
  // refuse before it gets that far.
  EXPECT_EQ(SetFocus(window), nullptr);  // not viewable yet: refused
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The result tells whether the window was visible before the call, not whether the call worked:
  // FALSE the first time, TRUE when it is repeated.
  EXPECT_EQ(ShowWindow(window, SW_SHOW), FALSE);
  EXPECT_EQ(mapStateOf(window), IsViewable);
  EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0);
  EXPECT_EQ(ShowWindow(window, SW_SHOW), TRUE);

  EXPECT_EQ(SetForegroundWindow(window), TRUE);
  HWND other = make(WS_POPUP | WS_VISIBLE, 100, 0, 80, 60);
  // The return value is the window that had the focus before. That it is still the first one shows
  // that creating a visible window does not take the focus.
  EXPECT_EQ(SetFocus(other), window);
  Window focus;
  int revert;
  // Asks the server itself, so the check does not rest on the focus the library remembers.
  XGetInputFocus(windowsDisplay(), &focus, &revert);
  EXPECT_EQ(focus, win32XWindow(other));

  EXPECT_EQ(ShowWindow(window, SW_HIDE), TRUE);
  EXPECT_EQ(mapStateOf(window), IsUnmapped);
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0);
}

TEST_F(Win32WindowTest, ThePumpTurnsPointerEventsIntoMouseMessages) {
  HWND window = make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  received.clear();
  sendMotion(window, Button1Mask | ShiftMask, -3, 40);
  // The state in an X button event is the one from before the event, so a press comes without its
  // own button's bit and a release comes with it. The pump has to add or remove that bit to get
  // the state Windows reports.
  sendButton(window, ButtonPress, Button1, 0, 5, 6);
  sendButton(window, ButtonRelease, Button1, Button1Mask, 5, 6);
  sendButton(window, ButtonPress, Button2, 0, 1, 2);
  sendButton(window, ButtonRelease, Button2, Button2Mask, 1, 2);
  // The left button is already held here, so the message must carry both: the left from the
  // event's state and the right from the press itself.
  sendButton(window, ButtonPress, Button3, Button1Mask, 1, 2);
  sendButton(window, ButtonRelease, Button3, Button3Mask, 1, 2);
  sendButton(window, ButtonPress, Button4, ControlMask, 7, 8);
  sendButton(window, ButtonRelease, Button4, 0, 7, 8);  // wheel releases give nothing
  sendButton(window, ButtonPress, Button5, 0, 7, 8);
  sendButton(window, ButtonPress, 8, 0, 7, 8);  // nor do other buttons
  // Eleven events were sent; the release of button 4 and the press of button 8 are dropped, which
  // leaves nine.
  EXPECT_EQ(pumpNativeMessages(), 9);

  const std::vector<UINT> expected = {WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP,
                                      WM_MBUTTONDOWN, WM_MBUTTONUP,   WM_RBUTTONDOWN,
                                      WM_RBUTTONUP,   WM_MOUSEWHEEL,  WM_MOUSEWHEEL};
  ASSERT_EQ(messagesReceived(), expected);
  EXPECT_EQ(received[0].wParam, MK_LBUTTON | MK_SHIFT);
  // The low word holds -3 as 65533, so it has to be read back as a signed 16-bit number. Pointer
  // positions left of or above the client area depend on this.
  EXPECT_EQ(GET_X_LPARAM(received[0].lParam), -3);
  EXPECT_EQ(GET_Y_LPARAM(received[0].lParam), 40);
  EXPECT_EQ(received[1].wParam, MK_LBUTTON);  // the state after the press
  EXPECT_EQ(received[1].lParam, MAKELPARAM(5, 6));
  EXPECT_EQ(received[2].wParam, 0u);
  EXPECT_EQ(received[5].wParam, MK_LBUTTON | MK_RBUTTON);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(received[7].wParam), 120);
  EXPECT_EQ(LOWORD(received[7].wParam), MK_CONTROL);
  // The window stands at 0, 0, so adding its corner to the client position 7, 8 could not give
  // these values.
  EXPECT_EQ(received[7].lParam, MAKELPARAM(1007, 2008));  // the wheel reports screen positions
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(received[8].wParam), -120);
  for (const Received& r : received) EXPECT_EQ(r.window, window);
}

TEST_F(Win32WindowTest, TheCloseButtonGivesWmCloseWhichDestroysByDefault) {
  HWND window = make(kFramed | WS_VISIBLE, 0, 0, 200, 100);
  received.clear();
  sendProtocol(window, "WM_TAKE_FOCUS");  // another protocol: no message
  sendProtocol(window, "WM_DELETE_WINDOW");
  // The pump's result counts messages delivered, not X events read, so the other protocol is left
  // out.
  EXPECT_EQ(pumpNativeMessages(), 1);
  ASSERT_EQ(messagesReceived(), std::vector<UINT>{WM_CLOSE});
  EXPECT_EQ(GetDC(window), nullptr);  // DefWindowProcA destroyed it
  EXPECT_EQ(win32XWindow(window), 0u);
}

TEST_F(Win32WindowTest, AResizeByAnotherClientGivesWmSizeOnce) {
  HWND window = make(kFramed | WS_VISIBLE, 0, 0, 216, 139);
  received.clear();
  // The size set on the X window is that of the client area. The outer rectangle grows from it by
  // the frame: 320 + 16 = 336 and 180 + 39 = 219.
  nativeevents::resizeFromOtherClient(window, 320, 180);
  nativeevents::resizeFromOtherClient(window, 320, 180);  // the same size again
  EXPECT_EQ(pumpNativeMessages(), 1);
  ASSERT_EQ(messagesReceived(), std::vector<UINT>{WM_SIZE});
  EXPECT_EQ(received[0].wParam, SIZE_RESTORED);
  EXPECT_EQ(received[0].lParam, MAKELPARAM(320, 180));
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, 336);
  EXPECT_EQ(outer.bottom - outer.top, 219);
}

TEST_F(Win32WindowTest, PeekMessageFiltersByWindowAndRangeAndCanLeaveMessages) {
  HWND window = make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND other = make(WS_POPUP | WS_VISIBLE, 300, 0, 200, 100);
  sendMotion(window, 0, 1, 1);
  sendButton(window, ButtonPress, Button1, 0, 1, 1);
  MSG message;
  EXPECT_EQ(PeekMessageA(&message, other, 0, 0, PM_REMOVE), FALSE);
  // The second pass finds the same message only if PM_NOREMOVE left it in the queue.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(PeekMessageA(&message, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE), TRUE);
    EXPECT_EQ(message.message, WM_LBUTTONDOWN);
  }
  // The motion was queued first, but WM_MOUSEMOVE lies just below this range, so the later button
  // press is taken ahead of it. The motion must survive that for the next call, where a range of 0
  // to 0 means no filter.
  ASSERT_EQ(PeekMessageA(&message, window, WM_LBUTTONDOWN, WM_MOUSEWHEEL, PM_REMOVE), TRUE);
  EXPECT_EQ(message.message, WM_LBUTTONDOWN);
  EXPECT_EQ(message.hwnd, window);
  ASSERT_EQ(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE), TRUE);
  EXPECT_EQ(message.message, WM_MOUSEMOVE);
  EXPECT_EQ(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE), FALSE);

  // The event is still waiting when its window is destroyed; delivering it afterwards would hand
  // out a dead handle.
  sendMotion(other, 0, 1, 1);
  DestroyWindow(other);  // a destroyed window's messages go with it
  EXPECT_EQ(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE), FALSE);
}

// The members left at zero make no demands on the format. The three flags add up to 4 + 32 + 1 =
// 0x25, the mask checked in the format that is chosen.
PIXELFORMATDESCRIPTOR wantedFormat(BYTE colorBits) {
  PIXELFORMATDESCRIPTOR descriptor{};
  descriptor.nSize = sizeof descriptor;
  descriptor.nVersion = 1;
  descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  descriptor.cColorBits = colorBits;
  descriptor.cDepthBits = 16;
  return descriptor;
}

TEST_F(Win32WindowTest, APixelFormatAndContextDrawIntoTheWindow) {
  HWND window = make(WS_POPUP | WS_VISIBLE, 0, 0, 64, 48);
  HDC dc = GetDC(window);
  EXPECT_EQ(GetDC(window), dc);
  // A context takes its format from the device context, so creating one fails until SetPixelFormat
  // has succeeded.
  EXPECT_EQ(wglCreateContext(dc), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);

  PIXELFORMATDESCRIPTOR wanted = wantedFormat(24);
  int format = ChoosePixelFormat(dc, &wanted);
  ASSERT_GT(format, 0);
  PIXELFORMATDESCRIPTOR described;
  // The return value is the number of formats, which is also the highest valid index, since they
  // count from 1. One more than that is out of range in the calls below.
  int formats = DescribePixelFormat(dc, format, sizeof described, &described);
  EXPECT_GE(formats, format);
  EXPECT_EQ(described.nSize, 40);
  EXPECT_EQ(described.dwFlags & 0x25u, 0x25u);
  EXPECT_EQ(described.iPixelType, PFD_TYPE_RGBA);
  EXPECT_GE(described.cColorBits, 24);
  EXPECT_GE(described.cDepthBits, 16);
  EXPECT_EQ(DescribePixelFormat(dc, formats + 1, sizeof described, &described), 0);

  ASSERT_EQ(SetPixelFormat(dc, format, &wanted), TRUE);
  EXPECT_EQ(GetPixelFormat(dc), format);
  EXPECT_EQ(SetPixelFormat(dc, format, &wanted), TRUE);  // the same one again is fine
  // Trying another valid index needs at least two formats. If the chosen one is 1 it tries 2,
  // otherwise 1.
  if (formats > 1) {
    EXPECT_EQ(SetPixelFormat(dc, format == 1 ? 2 : 1, &wanted), FALSE);  // but never another
  }
  EXPECT_EQ(SetPixelFormat(dc, formats + 1, &wanted), FALSE);
  // An X window's visual is fixed when it is created, so a new pixel format may need a new X
  // window. The caller must not notice: it has to be mapped and of the same size.
  EXPECT_EQ(mapStateOf(window), IsViewable);  // still shown, whatever X window it now has
  EXPECT_EQ(geometryOf(window).width, 64u);

  HGLRC context = wglCreateContext(dc);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(wglMakeCurrent(dc, context), TRUE);
  EXPECT_EQ(wglGetCurrentContext(), context);
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  EXPECT_EQ(doubleBuffered, GL_TRUE);
  GLint viewport[4];
  // OpenGL sets the viewport to the drawable's size when a context is first made current, so this
  // shows that the context is bound to a 64 x 48 window.
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 48);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {0, 0, 0, 0};
  // The pixel is read from the back buffer before the swap, because its contents are undefined
  // afterwards.
  glReadBuffer(GL_BACK);
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(SwapBuffers(dc), TRUE);

  // The context is still current here; deleting it must also release it, as the next check shows.
  EXPECT_EQ(wglDeleteContext(context), TRUE);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglDeleteContext(context), FALSE);
}

// The fields mask decides which of the three values count. The others are filled in all the same,
// so a test can check that unmarked values are ignored.
DEVMODEA modeOf(DWORD fields, DWORD width, DWORD height, DWORD bits) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = fields;
  mode.dmPelsWidth = width;
  mode.dmPelsHeight = height;
  mode.dmBitsPerPel = bits;
  return mode;
}

TEST_F(Win32WindowTest, DisplayModesOfTheScreenSizeAndDepthAreAccepted) {
  // A separate connection, used just to read the screen's size and depth. The Screen belongs to
  // it, so it is closed after the last use.
  Screen* screen = DefaultScreenOfDisplay(XOpenDisplay(nullptr));
  const DWORD width = static_cast<DWORD>(WidthOfScreen(screen));
  const DWORD height = static_cast<DWORD>(HeightOfScreen(screen));
  const DWORD depth = static_cast<DWORD>(DefaultDepthOfScreen(screen));
  const DWORD all = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  struct Case {
    DEVMODEA mode;
    DWORD flags;
    LONG expected;
  };
  // The 1 x 1 x 1 record succeeds because its mask is 0. The 15-bit one fails although its size
  // fits.
  const Case cases[] = {
      {modeOf(all, width, height, depth), CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL},
      {modeOf(DM_PELSWIDTH | DM_PELSHEIGHT, width, height, 0), 0, DISP_CHANGE_SUCCESSFUL},
      {modeOf(0, 1, 1, 1), CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL},  // nothing marked
      {modeOf(all, 0, 0, 0), 0, DISP_CHANGE_SUCCESSFUL},             // marked zeros keep
      {modeOf(all, width, height, 15), CDS_FULLSCREEN, DISP_CHANGE_BADMODE},
      // A size the server offers no mode for (tested only, never set on the shared server).
      {modeOf(DM_PELSWIDTH | DM_PELSHEIGHT, 7777, 5555, 0), CDS_TEST, DISP_CHANGE_BADMODE},
  };
  for (const Case& c : cases) {
    DEVMODEA mode = c.mode;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, c.flags), c.expected)
        << mode.dmPelsWidth << "x" << mode.dmPelsHeight << "x" << mode.dmBitsPerPel;
  }
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  XCloseDisplay(DisplayOfScreen(screen));
}

}  // namespace
