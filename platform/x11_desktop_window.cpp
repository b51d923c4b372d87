// The application window's place on the desktop, its identity, full screen and the pointer, in
// X11 terms (platform/desktop_window.h).
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/desktop_window.h"
#include "platform/media_libraries_private.h"
#include "platform/program_location.h"
#include "platform/x11_private.h"

namespace {

// The first `count` 32-bit items of property `name` on window (as longs, as Xlib gives them);
// empty when it is missing or of another format.
std::vector<long> cardinals(Display* connection, Window window, const char* name, long count) {
  std::vector<long> values;
  Atom property = XInternAtom(connection, name, False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(connection, window, property, 0, count, False, AnyPropertyType, &type,
                         &format, &items, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      const long* longs = reinterpret_cast<const long*>(data);
      values.assign(longs, longs + items);
    }
  }
  if (data != nullptr) XFree(data);
  return values;
}

// A window manager that follows the desktop conventions is running (its check window is there).
bool managerRunning(Display* connection) {
  Window root = DefaultRootWindow(connection);
  std::vector<long> check = cardinals(connection, root, "_NET_SUPPORTING_WM_CHECK", 1);
  return !check.empty() && check[0] != 0;
}

// The manager names atom among the conventions it supports.
bool managerSupports(Display* connection, const char* name) {
  Atom wanted = XInternAtom(connection, name, False);
  std::vector<long> supported =
      cardinals(connection, DefaultRootWindow(connection), "_NET_SUPPORTED", 4096);
  return std::find(supported.begin(), supported.end(), static_cast<long>(wanted)) !=
         supported.end();
}

DesktopRect workAreaOf(Display* connection) {
  Window root = DefaultRootWindow(connection);
  int screenNumber = DefaultScreen(connection);
  DesktopRect screenRect{0, 0, DisplayWidth(connection, screenNumber),
                         DisplayHeight(connection, screenNumber)};
  std::vector<long> current = cardinals(connection, root, "_NET_CURRENT_DESKTOP", 1);
  long desktop = current.empty() ? 0 : std::max(0l, current[0]);
  std::vector<long> areas = cardinals(connection, root, "_NET_WORKAREA", 4 * (desktop + 1));
  if (areas.size() < 4) return screenRect;
  size_t first = areas.size() >= static_cast<size_t>(4 * (desktop + 1)) ? 4 * desktop : 0;
  // Kept inside the screen: a work area claiming more than the screen is not believed.
  int x0 = std::max(0, static_cast<int>(areas[first]));
  int y0 = std::max(0, static_cast<int>(areas[first + 1]));
  int x1 = std::min(screenRect.width, static_cast<int>(areas[first] + areas[first + 2]));
  int y1 = std::min(screenRect.height, static_cast<int>(areas[first + 1] + areas[first + 3]));
  if (x1 - x0 < 1 || y1 - y0 < 1) return screenRect;
  return {x0, y0, x1 - x0, y1 - y0};
}

// A frame drawn by most managers, for one that does not answer the request in time.
const FrameExtents kUsualFrame{4, 4, 28, 4};

// The frame the manager will draw around a normal window: asked for a window of our own that is
// never shown, waited for up to a quarter of a second.
FrameExtents frameToCome(Display* connection) {
  if (!managerRunning(connection)) return {0, 0, 0, 0};
  Window root = DefaultRootWindow(connection);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  Window probe = XCreateWindow(connection, root, 0, 0, 64, 64, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWEventMask, &attributes);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = XInternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(connection, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(connection);
  FrameExtents frame = kUsualFrame;
  for (int waited = 0; waited < 250; waited += 5) {
    std::vector<long> extents = cardinals(connection, probe, "_NET_FRAME_EXTENTS", 4);
    if (extents.size() == 4) {
      frame = {static_cast<int>(extents[0]), static_cast<int>(extents[1]),
               static_cast<int>(extents[2]), static_cast<int>(extents[3])};
      break;
    }
    timespec pause{0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  XDestroyWindow(connection, probe);
  XSync(connection, False);
  return frame;
}

// True when each colour channel of format is a whole byte (and alpha one too, or none): the
// pixel's bytes are then its channels, as SDL_GetRGBA would give them.
bool wholeByteChannels(const SDL_PixelFormat& format) {
  const auto byteAt = [&format](Uint32 mask, Uint8 shift, Uint8 loss) {
    return loss == 0 && shift % 8 == 0 && shift / 8 < format.BytesPerPixel &&
           mask == 0xFFu << shift;
  };
  return format.palette == nullptr && format.BytesPerPixel >= 3 &&
         byteAt(format.Rmask, format.Rshift, format.Rloss) &&
         byteAt(format.Gmask, format.Gshift, format.Gloss) &&
         byteAt(format.Bmask, format.Bshift, format.Bloss) &&
         (format.Amask == 0 || byteAt(format.Amask, format.Ashift, format.Aloss));
}

// One ARGB value of _NET_WM_ICON.
long iconValue(Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  return static_cast<long>((static_cast<unsigned long>(a) << 24) |
                           (static_cast<unsigned long>(r) << 16) |
                           (static_cast<unsigned long>(g) << 8) | b);
}

// The picture as the rows of _NET_WM_ICON: width, height, then one ARGB value per pixel.
bool appendIcon(const std::string& path, std::vector<long>& icon) {
  const SdlFunctions& sdl = sdlLibrary();
  SDL_Surface* loaded = sdlImageLibrary().IMG_Load(path.c_str());
  if (loaded == nullptr) return false;
  sdl.SDL_LockSurface(loaded);
  icon.push_back(loaded->w);
  icon.push_back(loaded->h);
  const SDL_PixelFormat& format = *loaded->format;
  const int bytes = format.BytesPerPixel;
  const size_t first = icon.size();
  icon.resize(first + static_cast<size_t>(std::max(0, loaded->w)) * std::max(0, loaded->h));
  long* out = icon.data() + first;
  // Pixels of whole-byte channels are read byte by byte (little-endian: the byte of a
  // channel shifted by s is byte s / 8 of the pixel); any other layout through SDL.
  const bool direct = wholeByteChannels(format);
  const int red = format.Rshift / 8, green = format.Gshift / 8, blue = format.Bshift / 8;
  const int alpha = format.Amask != 0 ? format.Ashift / 8 : -1;
  for (int y = 0; y < loaded->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(loaded->pixels) + y * loaded->pitch;
    for (int x = 0; x < loaded->w; ++x, row += bytes) {
      if (direct) {
        *out++ = iconValue(row[red], row[green], row[blue],
                           alpha < 0 ? SDL_ALPHA_OPAQUE : row[alpha]);
        continue;
      }
      Uint32 pixel = 0;
      std::memcpy(&pixel, row, bytes);  // little-endian: the low bytes
      Uint8 r = 0, g = 0, b = 0, a = 0;
      sdl.SDL_GetRGBA(pixel, loaded->format, &r, &g, &b, &a);
      *out++ = iconValue(r, g, b, a);
    }
  }
  sdl.SDL_UnlockSurface(loaded);
  sdl.SDL_FreeSurface(loaded);
  return true;
}

std::string executableFolder() {
  const std::string whole = programFilePath();
  size_t slash = whole.rfind('/');
  return slash == std::string::npos ? "" : whole.substr(0, slash);
}

bool isFile(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The window's geometry in root coordinates, and whether the server knows it.
bool geometryOf(Display* connection, Window window, DesktopRect& rect) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(connection, window, &attributes)) return false;
  Window child = 0;
  XTranslateCoordinates(connection, window, attributes.root, 0, 0, &rect.x, &rect.y, &child);
  rect.width = attributes.width;
  rect.height = attributes.height;
  return true;
}

// The first window's fitting, kept until the manager has framed it: when its real frame is not
// the one the placement assumed, the window is fitted again once.
struct PendingRefit {
  bool waiting;
  int width, height;   // as asked
  FrameExtents frame;  // as assumed
  std::chrono::steady_clock::time_point deadline;
};
PendingRefit refit{false, 0, 0, {0, 0, 0, 0}, {}};

bool sameFrame(const FrameExtents& a, const FrameExtents& b) {
  return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

// Full screen without a window manager: the window's own geometry before it covered the screen.
Window coveringWindow = 0;
DesktopRect geometryBeforeCovering{0, 0, 0, 0};

}  // namespace

namespace x11windows {

namespace {

// The two halves of a window's identity: WM_CLASS and _NET_WM_PID; _NET_WM_ICON.
void nameXWindow(Display* connection, Window window, const std::string& className) {
  std::string instance = programName();
  XClassHint hint;
  hint.res_name = const_cast<char*>(instance.c_str());
  hint.res_class = const_cast<char*>(className.c_str());
  XSetClassHint(connection, window, &hint);
  long pid = static_cast<long>(getpid());
  XChangeProperty(connection, window, XInternAtom(connection, "_NET_WM_PID", False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  XFlush(connection);
}

void showIconsOnXWindow(Display* connection, Window window) {
  std::vector<long> icon;
  for (const std::string& file : programIconFiles()) appendIcon(file, icon);
  if (icon.empty()) return;
  XChangeProperty(connection, window, XInternAtom(connection, "_NET_WM_ICON", False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                  static_cast<int>(icon.size()));
  XFlush(connection);
}

}  // namespace

void identifyXWindow(Display* connection, Window window, const std::string& className) {
  nameXWindow(connection, window, className);
  showIconsOnXWindow(connection, window);
}

}  // namespace x11windows

WindowPlacement fitWindowInWorkArea(int width, int height, const DesktopRect& workArea,
                                    const FrameExtents& frame) {
  int roomWidth = workArea.width - frame.left - frame.right;
  int roomHeight = workArea.height - frame.top - frame.bottom;
  if (width <= 0 || height <= 0 || roomWidth <= 0 || roomHeight <= 0 ||
      (width <= roomWidth && height <= roomHeight)) {
    return {width, height, false, 0, 0};
  }
  // The largest of the same shape: limited by the width or by the height, whichever is shorter.
  long fitWidth = roomWidth;
  long fitHeight = static_cast<long>(roomWidth) * height / width;
  if (fitHeight > roomHeight) {
    fitHeight = roomHeight;
    fitWidth = static_cast<long>(roomHeight) * width / height;
  }
  int w = std::max(1, static_cast<int>(fitWidth));
  int h = std::max(1, static_cast<int>(fitHeight));
  int outerWidth = w + frame.left + frame.right;
  int outerHeight = h + frame.top + frame.bottom;
  return {w, h, true, workArea.x + (workArea.width - outerWidth) / 2,
          workArea.y + (workArea.height - outerHeight) / 2};
}

DesktopRect desktopWorkArea() {
  Display* connection = x11windows::openDisplay();
  if (connection == nullptr) return {0, 0, 0, 0};
  return workAreaOf(connection);
}

WindowPlacement firstWindowPlacement(int width, int height) {
  Display* connection = x11windows::openDisplay();
  if (connection == nullptr) return {width, height, false, 0, 0};
  FrameExtents frame = frameToCome(connection);
  if (managerRunning(connection)) {
    refit = {true, width, height, frame, std::chrono::steady_clock::now() + std::chrono::seconds(3)};
  }
  return fitWindowInWorkArea(width, height, workAreaOf(connection), frame);
}

void refitFirstWindowOnceFramed() {
  if (!refit.waiting) return;
  Display* connection = glXGetCurrentDisplay();
  Window window = glXGetCurrentDrawable();
  if (connection == nullptr || window == 0) return;
  std::vector<long> extents = cardinals(connection, window, "_NET_FRAME_EXTENTS", 4);
  if (extents.size() != 4) {
    if (std::chrono::steady_clock::now() >= refit.deadline) refit.waiting = false;
    return;
  }
  refit.waiting = false;
  FrameExtents frame{static_cast<int>(extents[0]), static_cast<int>(extents[1]),
                     static_cast<int>(extents[2]), static_cast<int>(extents[3])};
  if (sameFrame(frame, refit.frame)) return;
  WindowPlacement placement =
      fitWindowInWorkArea(refit.width, refit.height, workAreaOf(connection), frame);
  DesktopRect current{0, 0, 0, 0};
  if (!geometryOf(connection, window, current)) return;
  if (!placement.placed) {
    // Fits as asked with the real frame: only a window made smaller than asked grows back.
    if (current.width == placement.width && current.height == placement.height) return;
    XResizeWindow(connection, window, static_cast<unsigned>(placement.width),
                  static_cast<unsigned>(placement.height));
  } else {
    // The frame's top-left corner at the place, as for the first placement.
    XMoveResizeWindow(connection, window, placement.x, placement.y,
                      static_cast<unsigned>(placement.width),
                      static_cast<unsigned>(placement.height));
  }
  XFlush(connection);
}

std::string programName() {
  std::string name = programFilePath();
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return name.empty() ? "program" : name;
}

std::vector<std::string> programIconFiles() {
  const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
  std::string folder = executableFolder();
  std::string name = programName();
  if (folder.empty()) return {};
  // The build tree keeps them beside the program; an installed program sits in
  // libexec/NAME/ (or bin/) with the icons under share/icons/hicolor.
  const std::string patterns[][2] = {
      {folder + "/icons/", "/" + name + ".png"},
      {folder + "/../../share/icons/hicolor/", "/apps/" + name + ".png"},
      {folder + "/../share/icons/hicolor/", "/apps/" + name + ".png"},
  };
  for (const auto& pattern : patterns) {
    std::vector<std::string> files;
    for (int size : sizes) {
      std::string file =
          pattern[0] + std::to_string(size) + "x" + std::to_string(size) + pattern[1];
      if (isFile(file)) files.push_back(file);
    }
    if (!files.empty()) return files;
  }
  return {};
}

void identifyCurrentWindow(const std::string& className) {
  Display* connection = glXGetCurrentDisplay();
  Window window = glXGetCurrentDrawable();
  if (connection == nullptr || window == 0) return;
  x11windows::nameXWindow(connection, window, className);
}

void showProgramIconsOnCurrentWindow() {
  Display* connection = glXGetCurrentDisplay();
  Window window = glXGetCurrentDrawable();
  if (connection == nullptr || window == 0) return;
  x11windows::showIconsOnXWindow(connection, window);
}

void toggleFullScreenOfCurrentWindow() {
  Display* connection = glXGetCurrentDisplay();
  Window window = glXGetCurrentDrawable();
  if (connection == nullptr || window == 0) return;
  Window root = DefaultRootWindow(connection);
  if (managerRunning(connection) && managerSupports(connection, "_NET_WM_STATE_FULLSCREEN")) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(connection, "_NET_WM_STATE", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2;  // toggle
    message.xclient.data.l[1] =
        static_cast<long>(XInternAtom(connection, "_NET_WM_STATE_FULLSCREEN", False));
    message.xclient.data.l[2] = 0;
    message.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(connection, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &message);
    XFlush(connection);
    return;
  }
  // No manager to ask: the window covers the screen itself, and goes back.
  if (coveringWindow == window) {
    XMoveResizeWindow(connection, window, geometryBeforeCovering.x, geometryBeforeCovering.y,
                      static_cast<unsigned>(geometryBeforeCovering.width),
                      static_cast<unsigned>(geometryBeforeCovering.height));
    coveringWindow = 0;
  } else if (geometryOf(connection, window, geometryBeforeCovering)) {
    int screenNumber = DefaultScreen(connection);
    XMoveResizeWindow(connection, window, 0, 0,
                      static_cast<unsigned>(DisplayWidth(connection, screenNumber)),
                      static_cast<unsigned>(DisplayHeight(connection, screenNumber)));
    XRaiseWindow(connection, window);
    coveringWindow = window;
  }
  XFlush(connection);
}

bool pointerInCurrentWindow(int& x, int& y) {
  Display* connection = glXGetCurrentDisplay();
  Window window = glXGetCurrentDrawable();
  if (connection == nullptr || window == 0) return false;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned mask = 0;
  if (!XQueryPointer(connection, window, &root, &child, &rootX, &rootY, &windowX, &windowY,
                     &mask)) {
    return false;
  }
  x = windowX;
  y = windowY;
  return true;
}
