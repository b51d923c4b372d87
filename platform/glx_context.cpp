// Device contexts, pixel formats as the screen's GLX visuals, and OpenGL contexts as GLX contexts.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/win32_window.h"
#include "platform/x11_private.h"

using namespace x11windows;

// One slot of the fixed table below. The HGLRC a caller holds is the slot's own address, so a
// handle is checked by looking it up in the table, and a cleared slot can be handed out again.
struct PlatformGlContext {
  bool used;
  GLXContext context;
};

namespace {

// Format number n lives at index n - 1, which leaves 0 free to mean "no format".
XVisualInfo formats[kMaxFormats];
int formatCount = -1;  // -1 until the screen's visuals have been listed

PlatformGlContext glContexts[kMaxGlContexts];
// The last handle made current through wglMakeCurrent, one for the whole process. GLX may have
// moved on since, so wglGetCurrentContext compares the two.
HGLRC currentGlContext = nullptr;

// An attribute that cannot be queried reads as 0, the same as one the visual lacks.
int glxConfig(XVisualInfo& visual, int attribute) {
  int value = 0;
  if (glXGetConfig(display, &visual, attribute, &value) != 0) return 0;
  return value;
}

// The pixel formats: the screen's visuals that OpenGL can draw to in RGBA, numbered from 1.
void listFormats() {
  if (formatCount >= 0) return;
  // Set before the extension is asked for, so a screen without GLX is remembered as having no
  // formats and is not asked again.
  formatCount = 0;
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(display, &errorBase, &eventBase)) return;
  XVisualInfo wanted{};
  wanted.screen = screen;
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
  for (int i = 0; i < count && formatCount < kMaxFormats; ++i) {
    if (glxConfig(visuals[i], GLX_USE_GL) && glxConfig(visuals[i], GLX_RGBA)) {
      // Copied by value, because the array Xlib returned is freed below.
      formats[formatCount++] = visuals[i];
    }
  }
  if (visuals != nullptr) XFree(visuals);
}

// The visual at index 2 is format 3; 0 means the visual is not in the list.
int formatOfVisual(VisualID id) {
  for (int i = 0; i < formatCount; ++i) {
    if (formats[i].visualid == id) return i + 1;
  }
  return 0;
}

// The device context of one of our windows, null for anything else.
PlatformDeviceContext* ownDc(HDC dc) {
  // The handle is only compared with the addresses of the windows' own device contexts, never read
  // through, so a stale or null one is harmless to pass.
  for (PlatformWindow& record : windows) {
    if (record.used && &record.dc == dc) return dc;
  }
  return nullptr;
}

// The colour channel size asked for: a third of the colour bits, at most 8 (the rest of 32 bits
// is padding).
int channelBits(int colorBits) { return std::min(8, colorBits / 3); }

void addAttribute(int* list, int& count, int attribute, int value) {
  list[count++] = attribute;
  list[count++] = value;
}

// Replaces the window's X window by one with the visual of format, keeping what it showed.
bool recreateWithFormat(PlatformWindow& record, int format) {
  // The caller must have checked that format lies in 1..formatCount.
  XVisualInfo& visual = formats[format - 1];
  if (record.visual == visual.visualid) return true;
  // An X window's visual is fixed when it is created, so a new format needs a new window. The old
  // ids are kept here because the record takes the new ones.
  Window oldWindow = record.xWindow;
  Colormap oldColormap = record.colormap;
  bool visible = (record.style & WS_VISIBLE) != 0;
  // X errors arrive later than the calls that cause them; the trap gathers those of the whole
  // exchange, and one error makes the result false.
  XErrorTrap trap;
  createXWindow(record, visual.visual, visual.depth);
  if (visible) XMapWindow(display, record.xWindow);
  destroyXWindow(oldWindow, oldColormap);
  return trap.finish() == 0;
}

}  // namespace

// The device context is part of the window's record: each call for one window gives the same
// pointer and allocates nothing.
HDC GetDC(HWND window) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) {
    fail(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return &record->dc;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor) {
  if (ownDc(dc) == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  if (descriptor == nullptr || descriptor->iPixelType != PFD_TYPE_RGBA) {
    return fail(ERROR_INVALID_PIXEL_FORMAT);
  }
  listFormats();
  // At most 24 entries are used: three flags, ten pairs and the closing None.
  int attributes[32];
  int count = 0;
  attributes[count++] = GLX_RGBA;
  // In this list GLX_RGBA, GLX_DOUBLEBUFFER and GLX_STEREO stand alone, without a value; the sizes
  // that follow are pairs.
  if (descriptor->dwFlags & PFD_DOUBLEBUFFER) attributes[count++] = GLX_DOUBLEBUFFER;
  if (descriptor->dwFlags & PFD_STEREO) attributes[count++] = GLX_STEREO;
  int channel = channelBits(descriptor->cColorBits);
  addAttribute(attributes, count, GLX_RED_SIZE, channel);
  addAttribute(attributes, count, GLX_GREEN_SIZE, channel);
  addAttribute(attributes, count, GLX_BLUE_SIZE, channel);
  addAttribute(attributes, count, GLX_ALPHA_SIZE, descriptor->cAlphaBits);
  addAttribute(attributes, count, GLX_DEPTH_SIZE, descriptor->cDepthBits);
  addAttribute(attributes, count, GLX_STENCIL_SIZE, descriptor->cStencilBits);
  addAttribute(attributes, count, GLX_AUX_BUFFERS, descriptor->cAuxBuffers);
  // 64 accumulation bits give 21 a channel, cut to 16; 32 give 10. No accumulation alpha is asked
  // for.
  int accumChannel = std::min(16, descriptor->cAccumBits / 3);
  addAttribute(attributes, count, GLX_ACCUM_RED_SIZE, accumChannel);
  addAttribute(attributes, count, GLX_ACCUM_GREEN_SIZE, accumChannel);
  addAttribute(attributes, count, GLX_ACCUM_BLUE_SIZE, accumChannel);
  attributes[count++] = None;
  XVisualInfo* chosen = glXChooseVisual(display, screen, attributes);
  if (chosen == nullptr) return fail(ERROR_INVALID_PIXEL_FORMAT);
  int format = formatOfVisual(chosen->visualid);
  XFree(chosen);
  // GLX may choose a visual that listFormats left out once the table was full; it has no number to
  // return.
  if (format == 0) return fail(ERROR_INVALID_PIXEL_FORMAT);
  return format;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* /*descriptor*/) {
  PlatformDeviceContext* device = ownDc(dc);
  if (device == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  listFormats();
  if (format < 1 || format > formatCount) return fail(ERROR_INVALID_PIXEL_FORMAT);
  // A window takes its format once. Asking for the same one again succeeds without touching the X
  // window; another one is refused.
  if (device->pixelFormat != 0) {
    return device->pixelFormat == format ? TRUE : fail(ERROR_INVALID_PIXEL_FORMAT);
  }
  if (!recreateWithFormat(*device->window, format)) return fail(ERROR_INVALID_PIXEL_FORMAT);
  // Recorded only after the X window has the visual, since wglCreateContext takes a nonzero format
  // as proof of that.
  device->pixelFormat = format;
  return TRUE;
}

int GetPixelFormat(HDC dc) {
  PlatformDeviceContext* device = ownDc(dc);
  if (device == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  return device->pixelFormat;
}

namespace {
// Gives the position of a channel within a pixel: 0xFF00 gives 8. An empty mask gives 0 instead of
// looping forever.
int lowestBit(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}
}  // namespace

int DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* descriptor) {
  if (ownDc(dc) == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  listFormats();
  // Without a descriptor the call only reports the highest format number, which lets a caller
  // learn the range first.
  if (descriptor == nullptr) return formatCount;
  // A smaller buffer is refused because the whole structure is written to it below.
  if (format < 1 || format > formatCount || bytes < sizeof *descriptor) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  XVisualInfo& visual = formats[format - 1];
  PIXELFORMATDESCRIPTOR out{};
  out.nSize = sizeof out;
  out.nVersion = 1;
  out.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if (glxConfig(visual, GLX_DOUBLEBUFFER)) out.dwFlags |= PFD_DOUBLEBUFFER;
  if (glxConfig(visual, GLX_STEREO)) out.dwFlags |= PFD_STEREO;
  out.iPixelType = PFD_TYPE_RGBA;
  out.cRedBits = static_cast<BYTE>(glxConfig(visual, GLX_RED_SIZE));
  out.cGreenBits = static_cast<BYTE>(glxConfig(visual, GLX_GREEN_SIZE));
  out.cBlueBits = static_cast<BYTE>(glxConfig(visual, GLX_BLUE_SIZE));
  out.cAlphaBits = static_cast<BYTE>(glxConfig(visual, GLX_ALPHA_SIZE));
  // Alpha is not counted here: 8 + 8 + 8 gives 24. The accumulation total below does include its
  // alpha.
  out.cColorBits = static_cast<BYTE>(out.cRedBits + out.cGreenBits + out.cBlueBits);
  out.cRedShift = static_cast<BYTE>(lowestBit(visual.red_mask));
  out.cGreenShift = static_cast<BYTE>(lowestBit(visual.green_mask));
  out.cBlueShift = static_cast<BYTE>(lowestBit(visual.blue_mask));
  out.cAccumRedBits = static_cast<BYTE>(glxConfig(visual, GLX_ACCUM_RED_SIZE));
  out.cAccumGreenBits = static_cast<BYTE>(glxConfig(visual, GLX_ACCUM_GREEN_SIZE));
  out.cAccumBlueBits = static_cast<BYTE>(glxConfig(visual, GLX_ACCUM_BLUE_SIZE));
  out.cAccumAlphaBits = static_cast<BYTE>(glxConfig(visual, GLX_ACCUM_ALPHA_SIZE));
  out.cAccumBits = static_cast<BYTE>(out.cAccumRedBits + out.cAccumGreenBits + out.cAccumBlueBits +
                                     out.cAccumAlphaBits);
  out.cDepthBits = static_cast<BYTE>(glxConfig(visual, GLX_DEPTH_SIZE));
  out.cStencilBits = static_cast<BYTE>(glxConfig(visual, GLX_STENCIL_SIZE));
  out.cAuxBuffers = static_cast<BYTE>(glxConfig(visual, GLX_AUX_BUFFERS));
  out.iLayerType = PFD_MAIN_PLANE;
  *descriptor = out;
  return formatCount;
}

HGLRC wglCreateContext(HDC dc) {
  PlatformDeviceContext* device = ownDc(dc);
  if (device == nullptr) {
    fail(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The context is created for the format's visual, which must be the window's own for the two to
  // be bound together.
  if (device->pixelFormat == 0) {
    fail(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  PlatformGlContext* entry = freeSlot(glContexts);
  if (entry == nullptr) {
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  XErrorTrap trap;
  GLXContext context = glXCreateContext(display, &formats[device->pixelFormat - 1], nullptr, True);
  if (trap.finish() != 0 || context == nullptr) {
    fail(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  // The slot is claimed only now, so a failed creation leaves it free.
  entry->used = true;
  entry->context = context;
  return entry;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
  if (context == nullptr) {
    // GLX is told to release only when a context was bound through here; one that other code made
    // current stays untouched.
    if (display != nullptr && currentGlContext != nullptr) glXMakeCurrent(display, None, nullptr);
    currentGlContext = nullptr;
    return TRUE;
  }
  PlatformDeviceContext* device = ownDc(dc);
  PlatformGlContext* entry = ownRecord(glContexts, context);
  if (device == nullptr || entry == nullptr) return fail(ERROR_INVALID_PARAMETER);
  XErrorTrap trap;
  Bool made = glXMakeCurrent(display, device->window->xWindow, entry->context);
  if (trap.finish() != 0 || !made) return fail(ERROR_INVALID_PIXEL_FORMAT);
  // Reached only on success; after a failure the earlier handle stays recorded.
  currentGlContext = context;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
  PlatformGlContext* entry = ownRecord(glContexts, context);
  if (entry == nullptr) return fail(ERROR_INVALID_PARAMETER);
  // Released first: GLX puts off destroying a context that is still current, and the recorded
  // handle would point at a cleared slot.
  if (currentGlContext == context) wglMakeCurrent(nullptr, nullptr);
  glXDestroyContext(display, entry->context);
  *entry = PlatformGlContext{};
  return TRUE;
}

HGLRC wglGetCurrentContext() {
  if (currentGlContext == nullptr) return nullptr;
  // Someone else (GLUT, for one) may have made another context current since.
  return glXGetCurrentContext() == currentGlContext->context ? currentGlContext : nullptr;
}

BOOL SwapBuffers(HDC dc) {
  PlatformDeviceContext* device = ownDc(dc);
  if (device == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  // The X window is read from the record at each swap, because SetPixelFormat may have replaced
  // it.
  glXSwapBuffers(display, device->window->xWindow);
  return TRUE;
}
