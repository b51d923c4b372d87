// Windows as X windows: the window table, the frame and decorations each style implies, and the
// calls that create, destroy, show, focus, move and size windows.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>

#include "platform/win32_window.h"
#include "platform/win32_window_testing.h"
#include "platform/x11_private.h"

using namespace x11windows;

namespace {

// The window that SetFocus or SetForegroundWindow last won the focus for, kept so SetFocus can
// return the previous one. The server is not asked, and focus changes made by the user or the
// window manager do not update it.
HWND focusWindow = nullptr;

// StructureNotifyMask brings the notices about the window itself being moved, resized, mapped or
// destroyed.
const long kEventMask =
    StructureNotifyMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask;

// The client size the outer size leaves; an X window is at least 1 x 1.
void updateClientSize(PlatformWindow& record) {
  FrameMargins frame = frameOf(record.style, record.exStyle, record.hasMenu);
  // With WS_OVERLAPPEDWINDOW and no menu, the default 640 x 480 leaves 640 - 8 - 8 = 624 by 480 -
  // 31 - 8 = 441. An outer width of 0 would give -16 and becomes 1, because X refuses a window
  // with a zero side.
  record.clientWidth = std::max(1, record.width - frame.left - frame.right);
  record.clientHeight = std::max(1, record.height - frame.top - frame.bottom);
}

// Decoration bits of the window manager hints.
const unsigned long kMotifHintsDecorations = 1ul << 1;
const unsigned long kDecorBorder = 1ul << 1;
const unsigned long kDecorResize = 1ul << 2;
const unsigned long kDecorTitle = 1ul << 3;
const unsigned long kDecorMenu = 1ul << 4;
const unsigned long kDecorMinimize = 1ul << 5;
const unsigned long kDecorMaximize = 1ul << 6;

// Translates style bits to decoration bits: WS_OVERLAPPEDWINDOW sets all six (126), while a plain
// WS_POPUP gives 0, a window without decorations.
unsigned long decorationsOf(DWORD style) {
  unsigned long decorations = 0;
  if (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) decorations |= kDecorBorder;
  if (style & WS_THICKFRAME) decorations |= kDecorResize;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be present; testing for
  // either one would put a title on merely bordered windows.
  if ((style & WS_CAPTION) == WS_CAPTION) decorations |= kDecorTitle;
  if (style & WS_SYSMENU) decorations |= kDecorMenu;
  if (style & WS_MINIMIZEBOX) decorations |= kDecorMinimize;
  if (style & WS_MAXIMIZEBOX) decorations |= kDecorMaximize;
  return decorations;
}

void applyDecorations(const PlatformWindow& record) {
  // The property has five fields: flags, functions, decorations, input mode, status. Only the
  // decorations flag is set, so the other zeros are not taken as wishes. Xlib expects format 32
  // data as an array of long, even where long has 64 bits.
  long hints[5] = {static_cast<long>(kMotifHintsDecorations), 0,
                   static_cast<long>(decorationsOf(record.style)), 0, 0};
  XChangeProperty(display, record.xWindow, motifHintsAtom, motifHintsAtom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
}

void applyPlacementHints(const PlatformWindow& record) {
  XSizeHints hints{};
  // Marks position and size as chosen by the program, so that a window manager has a reason to
  // honour them instead of placing the window itself.
  hints.flags = PPosition | PSize;
  hints.x = record.x;
  hints.y = record.y;
  hints.width = record.clientWidth;
  hints.height = record.clientHeight;
  XSetWMNormalHints(display, record.xWindow, &hints);
}

// Sends WM_SIZE with the client size to the class's window procedure, as the platform does when
// a call changes the size.
void sendSize(PlatformWindow& record) {
  // The procedure runs directly on the caller's stack and may call back into this layer with the
  // handle, so the record has to be complete and in use before this point.
  WNDPROC procedure = classes[record.classIndex].procedure;
  procedure(&record, WM_SIZE, SIZE_RESTORED, MAKELPARAM(record.clientWidth, record.clientHeight));
}

// Asks the server for the input focus on record's window; false when it refuses (the window is
// not viewable yet, for instance while a window manager has not mapped it).
bool takeFocus(const PlatformWindow& record) {
  XErrorTrap trap;
  XSetInputFocus(display, record.xWindow, RevertToParent, CurrentTime);
  // XSetInputFocus only queues the request; the refusal is known once finish has waited for the
  // server's answer.
  return trap.finish() == 0;
}

}  // namespace

namespace x11windows {

// A window handle is the address of an entry here, so entries must never move while a window
// exists.
PlatformWindow windows[kMaxWindows];

PlatformWindow* ownWindow(HWND window) { return ownRecord(windows, window); }

// The frame the style puts around the client area, in the platform's figures at 96 dpi.
FrameMargins frameOf(DWORD style, DWORD exStyle, bool hasMenu) {
  int border = 0;
  // Tested from the widest frame down, because a captioned, resizable window also has the dialog
  // and border bits set. WS_OVERLAPPEDWINDOW without a menu thus gets 8 left, right and bottom,
  // and 8 + 23 = 31 on top.
  if (style & WS_THICKFRAME) {
    border = 8;
  } else if (style & WS_DLGFRAME) {
    border = 3;
  } else if (style & WS_BORDER) {
    border = 1;
  }
  if (exStyle & WS_EX_CLIENTEDGE) border += 2;
  int caption = ((style & WS_CAPTION) == WS_CAPTION) ? 23 : 0;
  int menu = hasMenu ? 20 : 0;
  return {border, border + caption + menu, border, border};
}

// Creates the X window of record with visual (inside an X error trap); the old one, if any, is
// the caller's to destroy.
void createXWindow(PlatformWindow& record, Visual* visual, int depth) {
  Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes{};
  // A window whose visual differs from its parent's needs its own colormap and border pixel; the
  // inherited defaults would make the server refuse it with BadMatch.
  attributes.colormap = XCreateColormap(display, root, visual, AllocNone);
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;  // no background brush: nothing erases the client area
  attributes.event_mask = kEventMask;
  attributes.cursor = xCursorOf(classes[record.classIndex].cursor);
  unsigned long mask = CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask | CWCursor;
  // Must stay directly before XCreateWindow: a request issued in between would take this number.
  // Events carry the serial of the last request the server had processed, which makes the two
  // comparable.
  record.resizeSerial = NextRequest(display);
  record.xWindow =
      XCreateWindow(display, root, record.x, record.y, record.clientWidth, record.clientHeight, 0,
                    depth, InputOutput, visual, mask, &attributes);
  record.colormap = attributes.colormap;
  record.visual = XVisualIDFromVisual(visual);
  XStoreName(display, record.xWindow, record.title.c_str());
  // Listing the delete protocol makes the window manager send a message when the user closes the
  // window, rather than cut the connection.
  XSetWMProtocols(display, record.xWindow, &deleteWindowAtom, 1);
  // Taskbars match the window to its program by the class the caller registered.
  identifyXWindow(display, record.xWindow, classes[record.classIndex].name);
  applyPlacementHints(record);
  applyDecorations(record);
}

// Zero ids are skipped. Other ids may still be unknown to the server, since Xlib hands them out
// before creation is confirmed, so callers hold an XErrorTrap.
void destroyXWindow(Window xWindow, Colormap colormap) {
  if (xWindow != 0) XDestroyWindow(display, xWindow);
  if (colormap != 0) XFreeColormap(display, colormap);
}

}  // namespace x11windows

unsigned long win32XWindow(HWND window) {
  PlatformWindow* record = ownWindow(window);
  return record != nullptr ? record->xWindow : 0;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD exStyle) {
  if (rect == nullptr) return fail(ERROR_INVALID_PARAMETER);
  // The inverse of updateClientSize: a 640 x 480 client at 0,0 with WS_OVERLAPPEDWINDOW becomes
  // -8,-31 to 648,488, an outer size of 656 x 519, which shrinks back to 640 x 480 on creation.
  FrameMargins frame = frameOf(style, exStyle, hasMenu != FALSE);
  rect->left -= frame.left;
  rect->top -= frame.top;
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND /*parent*/, HMENU menu,
                     HINSTANCE /*instance*/, void* /*param*/) {
  int classIndex = findClass(className);
  if (classIndex < 0) {
    fail(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (openDisplay() == nullptr) {
    fail(ERROR_NOT_READY);
    return nullptr;
  }
  PlatformWindow* record = freeSlot(windows);
  if (record == nullptr) {
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  *record = PlatformWindow{};
  record->classIndex = classIndex;
  record->title = windowName != nullptr ? windowName : "";
  record->style = style & ~WS_VISIBLE;  // set by the ShowWindow below
  record->exStyle = exStyle;
  record->hasMenu = menu != nullptr;
  // The default is decided by x alone for the position and by width alone for the size; y and
  // height are then ignored.
  record->x = (x == CW_USEDEFAULT) ? 0 : x;
  record->y = (x == CW_USEDEFAULT) ? 0 : y;
  record->width = (width == CW_USEDEFAULT) ? 640 : std::max(0, width);
  record->height = (width == CW_USEDEFAULT) ? 480 : std::max(0, height);
  updateClientSize(*record);
  XErrorTrap trap;
  createXWindow(*record, DefaultVisual(display, screen), DefaultDepth(display, screen));
  // Creation is only queued until finish returns, so this is where a refusal shows up.
  if (int error = trap.finish()) {
    XErrorTrap cleanup;
    destroyXWindow(record->xWindow, record->colormap);
    fail(errorOfXError(error));
    return nullptr;
  }
  // Set only after the server accepted the window, so a failed creation leaves the slot free. It
  // must precede sendSize, as ownWindow rejects entries not in use and the procedure may already
  // use the handle.
  record->used = true;
  record->dc.window = record;
  sendSize(*record);
  if (style & WS_VISIBLE) ShowWindow(record, SW_SHOW);
  return record;
}

BOOL DestroyWindow(HWND window) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  // A context still current on this window is released first, so that it does not stay bound to a
  // drawable that is gone.
  if (wglGetCurrentContext() != nullptr && glXGetCurrentDrawable() == record->xWindow) {
    wglMakeCurrent(nullptr, nullptr);
  }
  {
    XErrorTrap trap;
    destroyXWindow(record->xWindow, record->colormap);
  }
  // The slot, and with it the same handle value, can be given to the next window created; focus or
  // messages left behind would then appear to belong to that one.
  if (focusWindow == window) focusWindow = nullptr;
  forgetMessagesOf(window);
  *record = PlatformWindow{};
  return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  // The result is the earlier visibility, not success: showing a hidden window returns FALSE.
  BOOL wasVisible = (record->style & WS_VISIBLE) ? TRUE : FALSE;
  XErrorTrap trap;
  if (command == SW_HIDE) {
    XUnmapWindow(display, record->xWindow);
    record->style &= ~WS_VISIBLE;
  } else {
    // Every command other than SW_HIDE maps the window. The style says visible at once, though a
    // window manager may map it later, and until then takeFocus can fail.
    XMapWindow(display, record->xWindow);
    record->style |= WS_VISIBLE;
  }
  return wasVisible;
}

BOOL SetForegroundWindow(HWND window) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  {
    XErrorTrap trap;
    XRaiseWindow(display, record->xWindow);
  }
  // Only the focus decides the result; an error from raising the window is not reported.
  if (!takeFocus(*record)) return fail(ERROR_INVALID_PARAMETER);
  focusWindow = window;
  return TRUE;
}

HWND SetFocus(HWND window) {
  HWND previous = focusWindow;
  // Null clears the remembered window only; the server's input focus stays where it is.
  if (window == nullptr) {
    focusWindow = nullptr;
    return previous;
  }
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) {
    fail(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!takeFocus(*record)) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  focusWindow = window;
  return previous;
}

LONG GetWindowLongA(HWND window, int index) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  // A style of zero returns the same value as a failure, which differs only in recording an error.
  if (index == GWL_STYLE) return static_cast<LONG>(record->style);
  if (index == GWL_EXSTYLE) return static_cast<LONG>(record->exStyle);
  return fail(ERROR_INVALID_INDEX);
}

// Changes the record only. The new frame reaches the X window at the next SetWindowPos, which
// recomputes the client size and, given SWP_FRAMECHANGED, the decorations.
LONG SetWindowLongA(HWND window, int index, LONG value) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  DWORD* field = nullptr;
  if (index == GWL_STYLE) field = &record->style;
  if (index == GWL_EXSTYLE) field = &record->exStyle;
  if (field == nullptr) return fail(ERROR_INVALID_INDEX);
  LONG previous = static_cast<LONG>(*field);
  *field = static_cast<DWORD>(value);
  return previous;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  if (!(flags & SWP_NOMOVE)) {
    record->x = x;
    record->y = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    record->width = std::max(0, width);
    record->height = std::max(0, height);
  }
  // Compared after the update, so a style change counts as a resize even with SWP_NOSIZE: going
  // from WS_OVERLAPPEDWINDOW to WS_POPUP at 656 x 519 grows the client from 640 x 480 to 656 x
  // 519.
  int oldClientWidth = record->clientWidth;
  int oldClientHeight = record->clientHeight;
  updateClientSize(*record);
  bool resized = record->clientWidth != oldClientWidth || record->clientHeight != oldClientHeight;
  XErrorTrap trap;
  if (flags & SWP_FRAMECHANGED) applyDecorations(*record);
  if (!(flags & SWP_NOMOVE) || resized) {
    record->resizeSerial = NextRequest(display);
    XMoveResizeWindow(display, record->xWindow, record->x, record->y, record->clientWidth,
                      record->clientHeight);
  }
  if (!(flags & SWP_NOZORDER)) {
    // Only HWND_BOTTOM lowers the window; any other value, null included, raises it to the top.
    if (insertAfter == HWND_BOTTOM) {
      XLowerWindow(display, record->xWindow);
    } else {
      XRaiseWindow(display, record->xWindow);
    }
  }
  if (int error = trap.finish()) return fail(errorOfXError(error));
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  // Comes last, when the request has succeeded and the record is settled, because the procedure
  // may call back in. A pure move sends no WM_SIZE.
  if (resized) sendSize(*record);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL /*repaint*/) {
  // SWP_NOZORDER keeps the stacking; without it the null insertAfter would raise the window.
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetClientRect(HWND window, RECT* rect) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  if (rect == nullptr) return fail(ERROR_INVALID_PARAMETER);
  *rect = {0, 0, record->clientWidth, record->clientHeight};
  return TRUE;
}

// Answers from the record in outer coordinates, frame included, without asking the server; right
// and bottom lie one past the last pixel.
BOOL GetWindowRect(HWND window, RECT* rect) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  if (rect == nullptr) return fail(ERROR_INVALID_PARAMETER);
  *rect = {record->x, record->y, record->x + record->width, record->y + record->height};
  return TRUE;
}
