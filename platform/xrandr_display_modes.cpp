// Display modes: the current screen size as it is, other sizes through XRandR (libXrandr.so.2,
// loaded at run time), the original size back at exit.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

#include "platform/win32_window.h"
#include "platform/x11_private.h"

using namespace x11windows;

namespace {

// The few XRandR calls used, loaded from libXrandr.so.2 when it is there.
struct RandrSize {
  int width, height, widthMm, heightMm;
};
struct RandrLibrary {
  bool tried = false;
  bool usable = false;
  Bool (*queryExtension)(Display*, int*, int*) = nullptr;
  void* (*getScreenInfo)(Display*, Window) = nullptr;
  void (*freeScreenConfigInfo)(void*) = nullptr;
  RandrSize* (*configSizes)(void*, int*) = nullptr;
  unsigned short (*configCurrentConfiguration)(void*, unsigned short*) = nullptr;
  int (*setScreenConfig)(Display*, void*, Drawable, int, unsigned short, Time) = nullptr;
};
RandrLibrary randr;

template <typename Function>
void loadSymbol(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
}

bool randrAvailable() {
  if (randr.tried) return randr.usable;
  randr.tried = true;
  void* library = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  loadSymbol(library, "XRRQueryExtension", randr.queryExtension);
  loadSymbol(library, "XRRGetScreenInfo", randr.getScreenInfo);
  loadSymbol(library, "XRRFreeScreenConfigInfo", randr.freeScreenConfigInfo);
  loadSymbol(library, "XRRConfigSizes", randr.configSizes);
  loadSymbol(library, "XRRConfigCurrentConfiguration", randr.configCurrentConfiguration);
  loadSymbol(library, "XRRSetScreenConfig", randr.setScreenConfig);
  int eventBase = 0, errorBase = 0;
  randr.usable = randr.queryExtension && randr.getScreenInfo && randr.freeScreenConfigInfo &&
                 randr.configSizes && randr.configCurrentConfiguration && randr.setScreenConfig &&
                 randr.queryExtension(display, &eventBase, &errorBase);
  return randr.usable;
}

// The size the program started with, kept once a change has been made, so it can come back.
bool modeChanged = false;
pid_t modeChanger = 0;
int originalSizeIndex = 0;
unsigned short originalRotation = 0;

// Sets the screen to the XRandR size index; on the first change, remembers the original one.
bool setRandrSize(int sizeIndex) {
  Window root = RootWindow(display, screen);
  void* config = randr.getScreenInfo(display, root);
  if (config == nullptr) return false;
  unsigned short rotation = 0;
  int current = randr.configCurrentConfiguration(config, &rotation);
  bool done = randr.setScreenConfig(display, config, root, sizeIndex, rotation, CurrentTime) == 0;
  randr.freeScreenConfigInfo(config);
  if (done && !modeChanged) {
    modeChanged = true;
    modeChanger = getpid();
    originalSizeIndex = current;
    originalRotation = rotation;
  }
  return done;
}

// The XRandR size index of width x height, -1 when the server offers no such size.
int randrSizeIndex(int width, int height) {
  void* config = randr.getScreenInfo(display, RootWindow(display, screen));
  if (config == nullptr) return -1;
  int count = 0;
  RandrSize* sizes = randr.configSizes(config, &count);
  int found = -1;
  for (int i = 0; i < count && found < 0; ++i) {
    if (sizes[i].width == width && sizes[i].height == height) found = i;
  }
  randr.freeScreenConfigInfo(config);
  return found;
}

void restoreOriginalMode() {
  if (!modeChanged || modeChanger != getpid() || display == nullptr) return;
  Window root = RootWindow(display, screen);
  void* config = randr.getScreenInfo(display, root);
  if (config == nullptr) return;
  randr.setScreenConfig(display, config, root, originalSizeIndex, originalRotation, CurrentTime);
  randr.freeScreenConfigInfo(config);
  XSync(display, False);
  modeChanged = false;
}

// A mode set for full screen is the program's only: it goes back when the process ends.
void restoreModeAtExit() {
  static bool registered = false;
  if (!registered) std::atexit(restoreOriginalMode);
  registered = true;
}

// Bits per pixel the screen offers: its depth, and the pixel size X stores that depth in.
bool screenHasBitsPerPixel(int bits) {
  int depth = DefaultDepth(display, screen);
  if (bits == depth) return true;
  int count = 0;
  XPixmapFormatValues* pixmapFormats = XListPixmapFormats(display, &count);
  bool found = false;
  for (int i = 0; i < count; ++i) {
    if (pixmapFormats[i].depth == depth && pixmapFormats[i].bits_per_pixel == bits) found = true;
  }
  if (pixmapFormats != nullptr) XFree(pixmapFormats);
  return found;
}

}  // namespace

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
  const DWORD knownFlags = CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN;
  if (flags & ~knownFlags) return DISP_CHANGE_BADFLAGS;
  if (mode != nullptr && mode->dmSize < offsetof(DEVMODEA, dmICMMethod)) {
    return DISP_CHANGE_BADPARAM;
  }
  if (openDisplay() == nullptr) return DISP_CHANGE_FAILED;
  if (mode == nullptr) {
    if (!(flags & CDS_TEST)) restoreOriginalMode();
    return DISP_CHANGE_SUCCESSFUL;
  }
  if ((mode->dmFields & DM_BITSPERPEL) && mode->dmBitsPerPel != 0 &&
      !screenHasBitsPerPixel(static_cast<int>(mode->dmBitsPerPel))) {
    return DISP_CHANGE_BADMODE;
  }
  int width = 0, height = 0;
  rootSize(width, height);
  int wantedWidth = width, wantedHeight = height;
  if ((mode->dmFields & DM_PELSWIDTH) && mode->dmPelsWidth != 0) {
    wantedWidth = static_cast<int>(mode->dmPelsWidth);
  }
  if ((mode->dmFields & DM_PELSHEIGHT) && mode->dmPelsHeight != 0) {
    wantedHeight = static_cast<int>(mode->dmPelsHeight);
  }
  if (wantedWidth == width && wantedHeight == height) return DISP_CHANGE_SUCCESSFUL;
  if (!randrAvailable()) return DISP_CHANGE_BADMODE;
  int sizeIndex = randrSizeIndex(wantedWidth, wantedHeight);
  if (sizeIndex < 0) return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if (!setRandrSize(sizeIndex)) return DISP_CHANGE_FAILED;
  restoreModeAtExit();
  return DISP_CHANGE_SUCCESSFUL;
}
