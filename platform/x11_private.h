// What the files of the native window layer share: the last error, the fixed record tables, the X
// connection and X error trapping, the class and window records, the frame a style implies and
// the making of X windows. Only the layer's own files in platform/ include it; the interface is
// platform/win32_window.h.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <string>

#include "platform/win32_window.h"

namespace x11windows {

// ---- Last error (platform/last_error.cpp)

// Records code as the last error; returns zero so failing paths can end with it.
int fail(DWORD code);

// ---- Fixed tables of records

// The layer's capacities, in one place: the sizes of its record tables (window classes, windows,
// the screen's pixel formats as GLX visuals, OpenGL contexts).
const int kMaxClasses = 32;
const int kMaxWindows = 64;
const int kMaxFormats = 256;
const int kMaxGlContexts = 64;

// The first unused record of table, null when every one is in use.
template <typename Record, size_t N>
Record* freeSlot(Record (&table)[N]) {
  for (Record& record : table) {
    if (!record.used) return &record;
  }
  return nullptr;
}

// The record behind a handle of ours (a used entry of table), null for anything else.
template <typename Record, size_t N>
Record* ownRecord(Record (&table)[N], const Record* handle) {
  for (Record& record : table) {
    if (&record == handle && record.used) return &record;
  }
  return nullptr;
}

// ---- The X connection and X error trapping (platform/x11_connection.cpp, with the desktop size)

extern Display* display;
extern int screen;
extern Atom protocolsAtom;
extern Atom deleteWindowAtom;
extern Atom motifHintsAtom;

// The connection, opened on first use in this process (a forked child opens its own) and kept;
// null when no server answers. A refused connection is tried again for under half a second.
Display* openDisplay();
// The root window's size, the desktop's current size (it follows mode changes); 0 by 0 when
// the server does not answer. Needs the connection open.
void rootSize(int& width, int& height);

// Catches the X errors of the requests made while it lives, so a refused request becomes a
// failed call instead of Xlib's default end of the process.
class XErrorTrap {
 public:
  XErrorTrap();
  ~XErrorTrap();
  // Waits for the server to answer everything sent so far; returns the first X error code, 0.
  int finish();

 private:
  XErrorHandler previous_;
  bool finished_ = false;
};

DWORD errorOfXError(int code);

// ---- Window classes (platform/window_classes.cpp)

struct WindowClass {
  bool used;
  ATOM atom;
  std::string name;
  WNDPROC procedure;
  HCURSOR cursor;
};

extern WindowClass classes[kMaxClasses];

// Index of the class called name (a string, case-insensitive, or an atom); -1 when none.
int findClass(const char* name);
// The X cursor of a stock cursor, made on first use; None (the parent's cursor) for any other.
Cursor xCursorOf(HCURSOR cursor);

}  // namespace x11windows

// ---- Window records (platform/x11_window.cpp)

struct PlatformDeviceContext {
  PlatformWindow* window;
  int pixelFormat;  // 0 until SetPixelFormat
};

struct PlatformWindow {
  bool used;
  int classIndex;
  Window xWindow;
  Colormap colormap;
  VisualID visual;
  std::string title;
  DWORD style;
  DWORD exStyle;
  bool hasMenu;
  int x, y, width, height;        // outer rectangle
  int clientWidth, clientHeight;  // the X window's size
  unsigned long resizeSerial;     // request number of our last resize of the X window
  PlatformDeviceContext dc;
};

namespace x11windows {

extern PlatformWindow windows[kMaxWindows];

PlatformWindow* ownWindow(HWND window);

struct FrameMargins {
  int left, top, right, bottom;
};

// The frame the style puts around the client area, in the platform's figures at 96 dpi.
FrameMargins frameOf(DWORD style, DWORD exStyle, bool hasMenu);

// Creates the X window of record with visual (inside an X error trap); the old one, if any, is
// the caller's to destroy.
void createXWindow(PlatformWindow& record, Visual* visual, int depth);
void destroyXWindow(Window xWindow, Colormap colormap);

// ---- Identity on the desktop (platform/x11_desktop_window.cpp)

// Sets WM_CLASS (instance: the program's name; class: className), _NET_WM_ICON from the
// program's icon pictures and _NET_WM_PID on window.
void identifyXWindow(Display* connection, Window window, const std::string& className);

// ---- Messages (platform/x11_events.cpp)

// Drops the queued messages of a window that goes away.
void forgetMessagesOf(HWND window);

}  // namespace x11windows
