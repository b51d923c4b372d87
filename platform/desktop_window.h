// The application window as a desktop citizen (X11, through the connection of the window whose
// GL context is current, or the platform's own before a window exists):
// - its first size and place: as asked when the window with its frame fits the desktop's work
//   area (_NET_WORKAREA, else the screen); else the largest of the same shape that fits, centred
//   in the work area;
// - its identity: WM_CLASS (the program's name as instance, the caller's class name as class)
//   and _NET_WM_ICON from the program's own icon pictures;
// - full screen switched on and off through the window manager (_NET_WM_STATE_FULLSCREEN), which
//   gives the window back the size it had; with no window manager, the window covers the screen
//   and goes back itself;
// - the pointer's place in the window, read from the server (after a resize).
//
// Failures: none; without a display, a window manager or icon pictures, each call does what
// it can and leaves the rest as it was.
// Depends on: Xlib, GLX (the current context's connection) and SDL_image (the icon
// pictures), in platform/x11_desktop_window.cpp.
#pragma once

#include <string>
#include <vector>

struct DesktopRect {
  int x, y, width, height;
};

// What a window manager puts around a window, in pixels.
struct FrameExtents {
  int left, right, top, bottom;
};

struct WindowPlacement {
  int width, height;  // the window's own (client) size
  bool placed;        // true: put the frame's top-left corner at x, y; false: the manager places it
  int x, y;
};

// The placement of a window asking for width x height with frame around it in workArea.
WindowPlacement fitWindowInWorkArea(int width, int height, const DesktopRect& workArea,
                                    const FrameExtents& frame);

// The desktop's work area of the current desktop (_NET_WORKAREA, kept inside the screen), else
// the whole screen; 0 x 0 without a display.
DesktopRect desktopWorkArea();

// The placement of the first window of the program asking for width x height: the work area and
// the frame the window manager says it will draw (asked with _NET_REQUEST_FRAME_EXTENTS, waited
// for a short while; none without a window manager).
WindowPlacement firstWindowPlacement(int width, int height);

// Once the window manager has framed the window whose GL context is current (the first window,
// placed by firstWindowPlacement): when the frame is not the one the placement assumed (a manager
// that did not answer in time), fits the window again with the real frame. Does nothing after
// that, or three seconds after the placement; meant to be called every frame.
void refitFirstWindowOnceFramed();

// The program's icon pictures: NAME.png of the running program's name in the icon folders beside
// it (icons/SIZExSIZE/ in the build tree; share/icons/hicolor/SIZExSIZE/apps/ of the installed
// tree), smallest first. Empty when there are none.
std::vector<std::string> programIconFiles();

// The running program's name (the last part of its path), "program" when unknown.
std::string programName();

// Sets WM_CLASS (instance: the program's name; class: className) and _NET_WM_PID on the
// window whose GL context is current.
void identifyCurrentWindow(const std::string& className);

// Sets _NET_WM_ICON (every picture of programIconFiles) on the window whose GL context is
// current. Decoding the pictures takes a few milliseconds, so the application window calls it
// once its first frame is shown; window managers take the icon whenever it comes.
void showProgramIconsOnCurrentWindow();

// Switches the window whose GL context is current between windowed and full screen.
void toggleFullScreenOfCurrentWindow();

// The pointer's position in the window whose GL context is current (top-left origin); false when
// it is on another screen or there is no such window.
bool pointerInCurrentWindow(int& x, int& y);
