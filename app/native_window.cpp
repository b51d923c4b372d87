// The native window layer: create, initGL, framing, moving, full screen and the
// window procedure, each step in the order the layer is described; see native_window.h.
#include "app/native_window.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>

#include "app/app.h"
#include "platform/screen.h"
#include "util/fatal_error.h"
#include "util/text_tools.h"

NativeWindow nativeWindow;

namespace {

const char kClassName[] = "OpenGL";

PIXELFORMATDESCRIPTOR pixelFormat;
bool pixelFormatFilled = false;

// Fills the process's pixel format on the first call: draw to window, OpenGL, double buffer,
// RGBA of colorBits, 16-bit depth, nothing else.
void fillPixelFormatOnce(int colorBits) {
  if (pixelFormatFilled) return;
  pixelFormatFilled = true;
  pixelFormat = PIXELFORMATDESCRIPTOR{};
  pixelFormat.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pixelFormat.nVersion = 1;
  pixelFormat.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pixelFormat.iPixelType = PFD_TYPE_RGBA;
  pixelFormat.cColorBits = static_cast<BYTE>(colorBits);
  pixelFormat.cDepthBits = 16;
  pixelFormat.iLayerType = PFD_MAIN_PLANE;
}

// Registers the class "OpenGL". A class an earlier create registered is no failure: the
// platform refuses a second registration of a name, and a second window must still be possible.
bool registerWindowClass(HINSTANCE instance) {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = NativeWindow::windowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kClassName;
  return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void showError(const char* text) { MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_ICONWARNING); }

// A cleared 156-byte mode record of width x height, only those two fields marked.
DEVMODEA displayMode(int width, int height) {
  DEVMODEA mode{};
  mode.dmSize = sizeof(DEVMODEA);
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  return mode;
}

bool changeDisplayMode(DEVMODEA mode, DWORD flags) {
  return ChangeDisplaySettingsA(&mode, flags) == DISP_CHANGE_SUCCESSFUL;
}

// The full-screen mode of create: width x height at colorBits bits per pixel, all three marked.
// No depth of 0 or less exists, so such a request is refused without asking the platform (which
// would read a marked 0 as "keep the current depth").
bool switchToFullScreenMode(int width, int height, int colorBits) {
  if (colorBits <= 0) return false;
  DEVMODEA mode = displayMode(width, height);
  mode.dmBitsPerPel = static_cast<DWORD>(colorBits);
  mode.dmFields |= DM_BITSPERPEL;
  return changeDisplayMode(mode, CDS_FULLSCREEN);
}

// The outer size of a window whose client area is width x height with the window's present
// style and extended style.
void outerSizeOfClient(HWND window, int width, int height, int& outerWidth, int& outerHeight) {
  RECT rect{0, 0, width, height};
  const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
  AdjustWindowRectEx(&rect, style & ~(WS_CLIPSIBLINGS | WS_CLIPCHILDREN), FALSE, exStyle);
  outerWidth = rect.right - rect.left;
  outerHeight = rect.bottom - rect.top;
}

// The signed 16-bit value of a word.
int signedWord(WORD word) { return static_cast<int16_t>(word); }

}  // namespace

const PIXELFORMATDESCRIPTOR& nativePixelFormat() { return pixelFormat; }

void NativeWindow::create(const std::string& title, int clientWidth, int clientHeight,
                          int colorBits, bool wantFullscreen) {
  fillPixelFormatOnce(colorBits);
  // 1. The client rectangle, and the wish for full screen.
  RECT rect{0, 0, clientWidth, clientHeight};
  fullscreen = wantFullscreen;
  // 2. The window class.
  instance = GetModuleHandleA(nullptr);
  if (!registerWindowClass(instance)) {
    showError("Failed To Register The Window Class.");
    return;
  }
  // 3. The full-screen display mode; refused, the window is simply windowed.
  if (fullscreen && !switchToFullScreenMode(clientWidth, clientHeight, colorBits)) {
    fullscreen = false;
  }
  // 4. Styles, and the outer rectangle for them.
  DWORD exStyle = fullscreen ? WS_EX_APPWINDOW : (WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
  DWORD frameStyle = fullscreen ? WS_POPUP : WS_OVERLAPPEDWINDOW;
  DWORD style = frameStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  AdjustWindowRectEx(&rect, frameStyle, FALSE, exStyle);
  // 5. The window.
  hwnd = CreateWindowExA(exStyle, kClassName, title.c_str(), style, 0, 0, rect.right - rect.left,
                         rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
  if (hwnd == nullptr) {
    showError("Window Creation Error.");
    return;
  }
  // 6. Device context, pixel format, OpenGL context; show, foreground, focus.
  dc = GetDC(hwnd);
  SetPixelFormat(dc, ChoosePixelFormat(dc, &pixelFormat), &pixelFormat);
  glContext = wglCreateContext(dc);
  width = static_cast<float>(clientWidth);
  height = static_cast<float>(clientHeight);
  wglMakeCurrent(dc, glContext);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);
}

void NativeWindow::initGL() {
  // 1. Matrices: x to the right, y downward from the top edge. Model-view is left current.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, width, height, 0);
  glMatrixMode(GL_MODELVIEW);
  // 2. Viewport.
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  // 3. State.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  // 4. Clear to transparent black.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // 5. The test triangle.
  glBegin(GL_TRIANGLES);
  glColor3f(0, 1, 1);
  glVertex2f(0, 0);
  glColor3f(1, 1, 0);
  glVertex2f(width, 0);
  glColor3f(1, 0, 0);
  glVertex2f(width, height);
  glEnd();
}

void NativeWindow::setFramed(bool framed) {
  const DWORD frameBits = WS_CAPTION | WS_THICKFRAME;
  DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  style = framed ? (style | frameBits) : (style & ~frameBits);
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void NativeWindow::moveTo(int x, int y, int newWidth, int newHeight) {
  if (!MoveWindow(hwnd, x, y, newWidth, newHeight, TRUE)) fatalError("GetProcessId");
  width = static_cast<float>(newWidth);
  height = static_cast<float>(newHeight);
  glViewport(0, 0, newWidth, newHeight);
}

void NativeWindow::setFullscreen(bool on, int modeWidth, int modeHeight) {
  if (on) {
    savedWidth = static_cast<int>(windowWidth);
    savedHeight = static_cast<int>(windowHeight);
    RECT outer{0, 0, 0, 0};
    GetWindowRect(hwnd, &outer);
    savedX = outer.left;
    savedY = outer.top;
    setFramed(false);
    if (modeWidth == 0) modeWidth = GetSystemMetrics(SM_CXSCREEN);
    if (modeHeight == 0) modeHeight = GetSystemMetrics(SM_CYSCREEN);
    moveTo(0, 0, modeWidth, modeHeight);
    if (changeDisplayMode(displayMode(modeWidth, modeHeight), CDS_FULLSCREEN)) fullscreen = true;
  } else {
    setFramed(true);
    int restoredWidth = (modeWidth != 0) ? modeWidth : screenWidth;
    int restoredHeight = (modeWidth != 0) ? modeHeight : screenHeight;
    if (changeDisplayMode(displayMode(restoredWidth, restoredHeight), 0)) fullscreen = false;
    restoreClientArea();
  }
}

void NativeWindow::restoreClientArea() {
  // The saved size is a client size: the framed window's outer size is larger by the frame.
  int outerWidth = 0, outerHeight = 0;
  outerSizeOfClient(hwnd, savedWidth, savedHeight, outerWidth, outerHeight);
  moveTo(savedX, savedY, outerWidth, outerHeight);
  width = static_cast<float>(savedWidth);
  height = static_cast<float>(savedHeight);
  glViewport(0, 0, savedWidth, savedHeight);
}

LRESULT NativeWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      windowWidth = static_cast<float>(LOWORD(lParam));
      windowHeight = static_cast<float>(HIWORD(lParam));
      glViewport(0, 0, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_CLOSE: std::exit(0);
    case WM_MOUSEMOVE:
      mouse.pendingX = signedWord(LOWORD(lParam));
      mouse.pendingY = static_cast<int32_t>(windowHeight - signedWord(HIWORD(lParam)));
      break;
    case WM_LBUTTONDOWN: mouse.leftDown = true; break;
    case WM_LBUTTONUP: mouse.leftDown = false; break;
    case WM_RBUTTONDOWN: mouse.rightDown = true; break;
    case WM_RBUTTONUP: mouse.rightDown = false; break;
    case WM_MBUTTONDOWN: mouse.middleDown = true; break;
    case WM_MBUTTONUP: mouse.middleDown = false; break;
    case WM_MOUSEWHEEL: mouse.wheel += signedWord(HIWORD(wParam)); break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

std::string NativeWindow::mouseText(const MouseState& state) {
  return "x=" + textTools.formatInt(state.x) + " y=" + textTools.formatInt(state.y) +
         " ML=" + textTools.formatInt(state.leftHeld) +
         " MR=" + textTools.formatInt(state.rightHeld);
}

std::string NativeWindow::mouseMotionText(const MouseState& state) {
  return "x(old)=" + textTools.formatInt(state.x) + "(" + textTools.formatInt(state.prevX) + ")" +
         " y(old)=" + textTools.formatInt(state.y) + "(" + textTools.formatInt(state.prevY) + ")";
}

std::string NativeWindow::lastErrorText() {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<char*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "";
  std::string result(text, length);
  LocalFree(text);
  return result;
}
