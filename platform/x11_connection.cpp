// The one X connection of the platform layer, opened on first use in each process and kept for
// the rest of it: the native window layer's windows live on it and the desktop size is read
// through it. Also the trap that turns the X errors of a request into a failed call.
#include <X11/Xlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/screen.h"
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

pid_t displayOwner = 0;  // the process that opened the connection; a forked child opens its own

const int kConnectTries = 40;
const long kRetryPauseNs = 10 * 1000 * 1000;  // 40 tries 10 ms apart: under half a second

bool displayNamed() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr && name[0] != '\0';
}

// A new connection to the server DISPLAY names; null when none answers. A connection refused
// while the server is resetting for another client that just left is tried again for a while.
Display* connectToNamedDisplay() {
  if (!displayNamed()) return nullptr;
  Display* connection = nullptr;
  for (int attempt = 0; attempt < kConnectTries && connection == nullptr; ++attempt) {
    if (attempt > 0) {
      timespec pause{0, kRetryPauseNs};
      nanosleep(&pause, nullptr);
    }
    connection = XOpenDisplay(nullptr);
  }
  return connection;
}

}  // namespace

namespace x11windows {

Display* display = nullptr;
int screen = 0;
Atom protocolsAtom = 0;
Atom deleteWindowAtom = 0;
Atom motifHintsAtom = 0;

Display* openDisplay() {
  if (display != nullptr && displayOwner != getpid()) display = nullptr;
  if (display != nullptr) return display;
  display = connectToNamedDisplay();
  if (display == nullptr) return nullptr;
  displayOwner = getpid();
  screen = DefaultScreen(display);
  // The window-manager atoms the native windows use, in one round trip.
  char* names[] = {const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"),
                   const_cast<char*>("_MOTIF_WM_HINTS")};
  Atom atoms[3] = {0, 0, 0};
  XInternAtoms(display, names, 3, False, atoms);
  protocolsAtom = atoms[0];
  deleteWindowAtom = atoms[1];
  motifHintsAtom = atoms[2];
  return display;
}

void rootSize(int& width, int& height) {
  Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  XGetGeometry(display, RootWindow(display, screen), &root, &x, &y, &w, &h, &border, &depth);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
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

int GetSystemMetrics(int metric) {
  if (metric != SM_CXSCREEN && metric != SM_CYSCREEN) return 0;
  if (openDisplay() == nullptr) return 0;
  int width = 0, height = 0;
  rootSize(width, height);
  return metric == SM_CXSCREEN ? width : height;
}
