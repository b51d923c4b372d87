// Real X events for the desktop window calls' windows, for tests: pointer
// events and window-manager protocol messages sent through the server
// (XSendEvent on the windows' own connection), and a resize made by another
// client. Each call waits until the server has handed the event back, so the
// next PeekMessageA sees it. Also what the server holds about such a window:
// its geometry and map state. Include after gtest (Xlib's None and Bool macros).
#pragma once

#include <X11/Xlib.h>

#include "platform/win32_window.h"
#include "platform/win32_window_testing.h"

namespace nativeevents {

inline Display* windowsDisplay() { return static_cast<Display*>(win32XDisplay()); }

// Whether the window has an X window to send to or ask about (a failed create leaves none).
inline bool onServer(HWND window) {
  return windowsDisplay() != nullptr && win32XWindow(window) != 0;
}

// Sends event to its window with mask and waits until the server has handed it back.
inline void deliver(XEvent& event, long mask) {
  XSendEvent(windowsDisplay(), event.xany.window, False, mask, &event);
  XSync(windowsDisplay(), False);
}

// The fields that button and motion events share, at (x, y) in window.
template <typename PointerEvent>
void aimPointer(PointerEvent& pointer, int type, HWND window, unsigned state, int x, int y) {
  pointer.type = type;
  pointer.window = win32XWindow(window);
  pointer.root = DefaultRootWindow(windowsDisplay());
  pointer.x = x;
  pointer.y = y;
  pointer.state = state;
  pointer.same_screen = True;
}

inline void sendButton(HWND window, int type, unsigned button, unsigned state, int x, int y) {
  if (!onServer(window)) return;
  XEvent event{};
  aimPointer(event.xbutton, type, window, state, x, y);
  event.xbutton.x_root = x + 1000;
  event.xbutton.y_root = y + 2000;
  event.xbutton.button = button;
  deliver(event, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
}

inline void sendMotion(HWND window, unsigned state, int x, int y) {
  if (!onServer(window)) return;
  XEvent event{};
  aimPointer(event.xmotion, MotionNotify, window, state, x, y);
  deliver(event, PointerMotionMask);
}

// A WM_PROTOCOLS client message naming protocol, as a window manager sends for its buttons.
inline void sendProtocol(HWND window, const char* protocol) {
  if (!onServer(window)) return;
  Display* display = windowsDisplay();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = win32XWindow(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, protocol, False));
  event.xclient.data.l[1] = CurrentTime;
  deliver(event, NoEventMask);
}

// Resizes the window's X window from a connection of its own, as a user or window manager does.
inline void resizeFromOtherClient(HWND window, unsigned width, unsigned height) {
  if (!onServer(window)) return;
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return;
  XResizeWindow(other, win32XWindow(window), width, height);
  XSync(other, False);
  XCloseDisplay(other);
  XSync(windowsDisplay(), False);
}

struct Geometry {
  int x, y;
  unsigned width, height;
};

// The window's X window position and size; all zero without one.
inline Geometry geometryOf(HWND window) {
  Geometry g{};
  if (!onServer(window)) return g;
  Window root;
  unsigned border, depth;
  XGetGeometry(windowsDisplay(), win32XWindow(window), &root, &g.x, &g.y, &g.width, &g.height,
               &border, &depth);
  return g;
}

// IsUnmapped, IsUnviewable or IsViewable; -1 without an X window.
inline int mapStateOf(HWND window) {
  if (!onServer(window)) return -1;
  XWindowAttributes attributes;
  XGetWindowAttributes(windowsDisplay(), win32XWindow(window), &attributes);
  return attributes.map_state;
}

}  // namespace nativeevents
