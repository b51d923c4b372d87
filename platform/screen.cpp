#include "platform/screen.h"

#include <X11/Xlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

Display* desktop = nullptr;
pid_t desktopOwner = 0;  // the process that opened it; a forked child opens its own

const int kConnectTries = 40;
const long kRetryPauseNs = 10 * 1000 * 1000;  // 40 tries 10 ms apart: under half a second

bool displayNamed() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr && name[0] != '\0';
}

// The one desktop connection; null when no server answers.
Display* desktopConnection() {
  if (desktop != nullptr && desktopOwner != getpid()) desktop = nullptr;
  if (desktop != nullptr || !displayNamed()) return desktop;
  for (int attempt = 0; attempt < kConnectTries && desktop == nullptr; ++attempt) {
    if (attempt > 0) {
      timespec pause{0, kRetryPauseNs};
      nanosleep(&pause, nullptr);
    }
    desktop = XOpenDisplay(nullptr);
  }
  desktopOwner = getpid();
  return desktop;
}

}  // namespace

int GetSystemMetrics(int metric) {
  if (metric != SM_CXSCREEN && metric != SM_CYSCREEN) return 0;
  Display* display = desktopConnection();
  if (display == nullptr) return 0;
  // The root window's geometry is the desktop's current size (it follows mode changes).
  Window root;
  int x, y;
  unsigned width, height, border, depth;
  if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border,
                    &depth)) {
    return 0;
  }
  return static_cast<int>(metric == SM_CXSCREEN ? width : height);
}
