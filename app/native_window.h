// The toolkit's own desktop window with an OpenGL context, beside the GLUT window.
//
// create registers the window class "OpenGL", optionally switches the display to a full-screen
// mode, creates the window with a double-buffered RGBA pixel format (16-bit depth) and makes its
// OpenGL context current. initGL prepares a 2D state whose y axis grows downward; setFramed and
// setFullscreen switch between framed and borderless full-screen presentation at run time. The
// window procedure feeds resizes into windowWidth/windowHeight and the viewport, and the mouse
// messages into the shared mouse record's pending values.
// Limits: no message loop of its own (messages arrive through whatever dispatches them, for
// instance pumpNativeMessages) and no teardown: the context, device context, window and class
// stay until the process ends. One pixel format for the whole process, fixed by the first create.
//
// Failures: create shows a message box and leaves hwnd null; a failed move ends in fatalError.
// Depends on: platform/win32_window (the desktop window calls), OpenGL, GLU, app (window
// metrics), input (mouse), util (fatalError, formatInt).
#pragma once

#include <string>

#include "app/input.h"
#include "platform/win32_window.h"

struct NativeWindow {
  HWND hwnd = nullptr;           // the created window; null until create succeeds
  HINSTANCE instance = nullptr;  // the program's module
  bool fullscreen = false;       // true while the display is in the window's full-screen mode
  float width = 0;               // client size as last set by create or moveTo
  float height = 0;
  int savedWidth = 0;  // client size remembered on entering full screen
  int savedHeight = 0;
  HDC dc = nullptr;           // the window's device context
  HGLRC glContext = nullptr;  // created for dc and made current by create
  int savedX = 0;             // outer position remembered on entering full screen
  int savedY = 0;

  // Registers the class, switches the display if asked, creates the window, its pixel format
  // and context, makes the context current and shows the window; on failure shows a message box
  // and returns with hwnd null. Full screen asks for width x height at colorBits bits per pixel;
  // a colorBits of 0 or less names no mode, so that request is refused: the window is windowed.
  void create(const std::string& title, int width, int height, int colorBits, bool fullscreen);
  // Identity matrices, gluOrtho2D(0, width, height, 0), viewport, 2D state, black clear and a
  // colour test triangle (not swapped).
  void initGL();
  // Adds (true) or removes (false) caption and sizing frame, keeping position and size.
  void setFramed(bool framed);
  // Moves and sizes the window; stores the size and sets the viewport. fatalError on failure.
  void moveTo(int x, int y, int width, int height);
  // Borderless at (0, 0) in a width x height display mode, or back to the frame with the client
  // size and position remembered on the way in; sizes of 0 mean the desktop size.
  void setFullscreen(bool on, int width, int height);
  // Leaving full screen: the framed window at the remembered position with the remembered client
  // size, which the record and the viewport take as well.
  void restoreClientArea();
  // The window procedure: window size, close, mouse position, buttons and wheel; every message
  // then goes to DefWindowProcA, whose result it returns.
  static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // "x=12 y=34 ML=1 MR=0": position and left/right held counters.
  static std::string mouseText(const MouseState& state);
  // "x(old)=12(10) y(old)=34(30)": position and previous position.
  static std::string mouseMotionText(const MouseState& state);
  // The platform's text for GetLastError (ending in CR LF), empty when it has none.
  static std::string lastErrorText();
};

extern NativeWindow nativeWindow;

// The process's one pixel format descriptor, as the first create filled it (all zero before).
const PIXELFORMATDESCRIPTOR& nativePixelFormat();
