// Real X events for the desktop window calls' windows, for tests: pointer
// events and window-manager protocol messages sent through the server
// (XSendEvent on the windows' own connection), and a resize made by another
// client. Each call waits until the server has handed the event back, so the
// next PeekMessageA sees it. Include after gtest (Xlib's None and Bool macros).
#pragma once

#include <X11/Xlib.h>

#include "platform/win32_window.h"

namespace nativeevents {

inline Display* windowsDisplay() { return static_cast<Display*>(win32XDisplay()); }

// Whether the window has an X window to send to (a failed create leaves none).
inline bool onServer(HWND window) {
  return windowsDisplay() != nullptr && win32XWindow(window) != 0;
}

inline void sendButton(HWND window, int type, unsigned button, unsigned state, int x, int y) {
  if (!onServer(window)) return;
  Display* display = windowsDisplay();
  XEvent event{};
  event.xbutton.type = type;
  event.xbutton.window = win32XWindow(window);
  event.xbutton.root = DefaultRootWindow(display);
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.x_root = x + 1000;
  event.xbutton.y_root = y + 2000;
  event.xbutton.state = state;
  event.xbutton.button = button;
  event.xbutton.same_screen = True;
  long mask = type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
  XSendEvent(display, event.xbutton.window, False, mask, &event);
  XSync(display, False);
}

inline void sendMotion(HWND window, unsigned state, int x, int y) {
  if (!onServer(window)) return;
  Display* display = windowsDisplay();
  XEvent event{};
  event.xmotion.type = MotionNotify;
  event.xmotion.window = win32XWindow(window);
  event.xmotion.root = DefaultRootWindow(display);
  event.xmotion.x = x;
  event.xmotion.y = y;
  event.xmotion.state = state;
  event.xmotion.same_screen = True;
  XSendEvent(display, event.xmotion.window, False, PointerMotionMask, &event);
  XSync(display, False);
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
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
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

}  // namespace nativeevents
