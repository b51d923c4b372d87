#include "platform/screen.h"

#include <X11/Xlib.h>

int GetSystemMetrics(int metric) {
  if (metric != SM_CXSCREEN && metric != SM_CYSCREEN) return 0;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  int screen = DefaultScreen(display);
  int size =
      (metric == SM_CXSCREEN) ? DisplayWidth(display, screen) : DisplayHeight(display, screen);
  XCloseDisplay(display);
  return size;
}
