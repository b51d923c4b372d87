// The one X connection of the native window layer, opened on first use, and the trap that turns
// the X errors of a request into a failed call.
#include <X11/Xlib.h>

#include "platform/win32_window.h"
#include "platform/win32_window_testing.h"
#include "platform/x11_private.h"

using namespace x11windows;

namespace {

int trappedXError = 0;

int recordXError(Display*, XErrorEvent* error) {
  if (trappedXError == 0) trappedXError = error->error_code;
  return 0;
}

}  // namespace

namespace x11windows {

Display* display = nullptr;
int screen = 0;
Atom protocolsAtom = 0;
Atom deleteWindowAtom = 0;
Atom motifHintsAtom = 0;

// The connection, opened on first use; null when there is no display.
Display* openDisplay() {
  if (display != nullptr) return display;
  display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  screen = DefaultScreen(display);
  protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
  deleteWindowAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  motifHintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  return display;
}

XErrorTrap::XErrorTrap() {
  XSync(display, False);
  trappedXError = 0;
  previous_ = XSetErrorHandler(recordXError);
}

XErrorTrap::~XErrorTrap() { finish(); }

int XErrorTrap::finish() {
  if (finished_) return trappedXError;
  XSync(display, False);
  XSetErrorHandler(previous_);
  finished_ = true;
  return trappedXError;
}

DWORD errorOfXError(int code) {
  switch (code) {
    case BadWindow:
    case BadDrawable: return ERROR_INVALID_WINDOW_HANDLE;
    case BadAlloc: return ERROR_NOT_ENOUGH_MEMORY;
    case BadValue:
    case BadMatch: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace x11windows

void* win32XDisplay() { return display; }
