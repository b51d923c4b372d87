// The desktop window calls over Xlib and GLX: class and window tables, X windows with
// frames and decorations from the styles, pixel formats as GLX visuals, display modes
// through XRandR, system texts, and the queue that turns X events into messages. See
// platform/win32_window.h for the mapping and its limits.
#include "platform/win32_window.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ============================================================================
// Last error
// ============================================================================

namespace {
// Each thread has its own last error. The calls here set it when they fail and do not reset it on
// success, so the value means something only straight after a call that reported failure.
thread_local DWORD lastErrorCode = ERROR_SUCCESS;

// Records code as the last error; returns zero so failing paths can end with it.
int fail(DWORD code) {
  lastErrorCode = code;
  return 0;
}
}  // namespace

DWORD GetLastError() { return lastErrorCode; }
void SetLastError(DWORD code) { lastErrorCode = code; }

// ============================================================================
// Fixed tables of records
// ============================================================================

namespace {

// The first unused record of table, null when every one is in use.
template <typename Record, size_t N>
Record* freeSlot(Record (&table)[N]) {
  // The record is handed out still marked unused. Window and context creation set used only once
  // the X or GLX object exists, so a creation that fails halfway leaves the slot free with nothing
  // to undo in the table.
  for (Record& record : table) {
    if (!record.used) return &record;
  }
  return nullptr;
}

// The record behind a handle of ours (a used entry of table), null for anything else.
template <typename Record, size_t N>
Record* ownRecord(Record (&table)[N], const Record* handle) {
  // The handle is only compared with the addresses of the records and never read through, so a
  // stray pointer yields null instead of a bad memory access. This works because the tables are
  // fixed arrays whose records never move.
  for (Record& record : table) {
    if (&record == handle && record.used) return &record;
  }
  return nullptr;
}

}  // namespace

// ============================================================================
// The X connection and X error trapping
// ============================================================================

namespace {

// Null until openDisplay succeeds. Functions that first demand a valid window handle can use it
// unchecked, since a window can only have been created after the connection was opened.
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

// Zero means no error, as X error codes start at 1. Only the first code is kept, because later
// errors are often just consequences of the first. All traps share this variable, so a new trap
// wipes the result of an earlier one.
int trappedXError = 0;
int recordXError(Display*, XErrorEvent* error) {
  if (trappedXError == 0) trappedXError = error->error_code;
  return 0;
}

// Catches the X errors of the requests made while it lives, so a refused request becomes a
// failed call instead of Xlib's default end of the process.
class XErrorTrap {
 public:
  XErrorTrap() {
    // Requests are sent asynchronously, so errors of earlier requests may still be on their way.
    // Waiting for them here lets the previous handler receive them; otherwise they would be blamed
    // on the requests made inside the trap.
    XSync(display, False);
    trappedXError = 0;
    previous_ = XSetErrorHandler(recordXError);
  }
  ~XErrorTrap() { finish(); }
  // Waits for the server to answer everything sent so far; returns the first X error code, 0.
  int finish() {
    if (finished_) return trappedXError;
    // The handler must stay installed until the server has answered everything, or a late error
    // would reach the previous handler. The finished_ flag lets a caller read the result early and
    // the destructor run afterwards without restoring the handler twice.
    XSync(display, False);
    XSetErrorHandler(previous_);
    finished_ = true;
    return trappedXError;
  }

 private:
  XErrorHandler previous_;
  bool finished_ = false;
};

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

}  // namespace

// Does not open the connection, so it returns null until a call that needs the display has opened
// it.
void* win32XDisplay() { return display; }

// ============================================================================
// Window classes, stock resources, modules
// ============================================================================

namespace {

const int kMaxClasses = 32;
const size_t kMaxClassName = 255;

// Windows refer to their class by its index in this table and read the procedure from here at each
// call. An entry must therefore stay in place while a window uses it, which UnregisterClassA
// enforces.
struct WindowClass {
  bool used;
  ATOM atom;
  std::string name;
  WNDPROC procedure;
  HCURSOR cursor;
};

WindowClass classes[kMaxClasses];
// Counts up with each registration. UnregisterClassA does not hand a number back, so the next
// class gets a fresh atom even when it takes over the freed table entry.
ATOM nextAtom = 0xC000;  // where the platform's registered class atoms start

// A name parameter may carry a small number in place of a string address; values below 0x10000 are
// taken as numbers. For example 0xC001 is compared with the atoms. Null also passes this test, so
// code that treats null differently has to check for it first.
bool isAtomName(const char* name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// Index of the class called name (a string, case-insensitive, or an atom); -1 when none.
int findClass(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < kMaxClasses; ++i) {
    if (!classes[i].used) continue;
    if (isAtomName(name)) {
      if (classes[i].atom == reinterpret_cast<uintptr_t>(name)) return i;
    } else if (strcasecmp(classes[i].name.c_str(), name) == 0) {
      return i;
    }
  }
  return -1;
}

}  // namespace

// Only the name, the procedure and the cursor are taken from the structure; its other members have
// no effect. The name is copied, so the caller's string may go away afterwards.
ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  const char* name = windowClass->lpszClassName;
  // The order of the tests matters: null and atom values must be ruled out before the name is read
  // as a string.
  if (name == nullptr || isAtomName(name) || *name == '\0' || std::strlen(name) > kMaxClassName) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  if (findClass(name) >= 0) return fail(ERROR_CLASS_ALREADY_EXISTS);
  WindowClass* entry = freeSlot(classes);
  if (entry == nullptr) return fail(ERROR_NOT_ENOUGH_MEMORY);
  entry->used = true;
  entry->atom = nextAtom++;
  entry->name = name;
  entry->procedure = windowClass->lpfnWndProc;
  entry->cursor = windowClass->hCursor;
  return entry->atom;
}

struct PlatformIcon {
  int id;
};
struct PlatformCursor {
  int id;
  unsigned int xShape;
};
struct PlatformModule {
  int unused;
};

namespace {

// The handles given to the program are the addresses of these static entries, so repeated loads of
// one resource return the same handle and there is nothing to release.
PlatformIcon stockIcons[] = {{kIdiApplication}, {kIdiWinLogo}};
PlatformCursor stockCursors[] = {{kIdcArrow, XC_left_ptr}, {kIdcCross, XC_crosshair}};
// Only the address of this object is used, as the handle of the program itself.
PlatformModule programModule;

int resourceNumber(const char* name) {
  // A string name gives -1, so stock resources are looked up by number alone.
  return isAtomName(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : -1;
}

// The stock resource of table called name (a null instance and a resource number); null with
// ERROR_RESOURCE_NAME_NOT_FOUND otherwise.
template <typename Resource, size_t N>
Resource* stockResource(Resource (&table)[N], HINSTANCE instance, const char* name) {
  if (instance == nullptr) {
    for (Resource& resource : table) {
      if (resource.id == resourceNumber(name)) return &resource;
    }
  }
  fail(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

}  // namespace

HICON LoadIconA(HINSTANCE instance, const char* name) {
  return stockResource(stockIcons, instance, name);
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
  return stockResource(stockCursors, instance, name);
}

HINSTANCE GetModuleHandleA(const char* moduleName) {
  if (moduleName == nullptr) return &programModule;
  // RTLD_NOLOAD only looks for a module that is already in the process and does not load one. The
  // result is a dlopen handle cast to HINSTANCE, not a PlatformModule, so it may be compared or
  // passed to dlsym but must not be dereferenced.
  void* handle = dlopen(moduleName, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) {
    fail(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // RTLD_NOLOAD still counted a reference; the module stays loaded
  return reinterpret_cast<HINSTANCE>(handle);
}

// ============================================================================
// Window records, frames and decorations
// ============================================================================

struct PlatformDeviceContext {
  // Points back to the record that contains this device context. It is filled in when the window
  // is created and holds because window records never move.
  PlatformWindow* window;
  int pixelFormat;  // 0 until SetPixelFormat
};

// The outer rectangle follows the platform's rules, while the X window covers only the client
// area. Calls change the outer size and derive the client size with updateClientSize; a resize
// coming from X goes the other way, in sizeMessage. Code that changes one must keep the other in
// step.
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
  // Lets sizeMessage tell a notification about the current size from one the server sent before it
  // had handled our request.
  unsigned long resizeSerial;     // request number of our last resize of the X window
  PlatformDeviceContext dc;
};

namespace {

const int kMaxWindows = 64;
PlatformWindow windows[kMaxWindows];
// Holds the window that our own calls last gave the focus to. The event mask does not ask for
// focus events, so a focus change made by the user or the window manager is not seen here.
HWND focusWindow = nullptr;

// StructureNotifyMask brings the ConfigureNotify events behind WM_SIZE. Close requests arrive as
// client messages, which X delivers without any mask bit. An event type missing here never reaches
// messageOfEvent, so new messages need their bit added first.
const long kEventMask =
    StructureNotifyMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask;

PlatformWindow* ownWindow(HWND window) { return ownRecord(windows, window); }

// SetPixelFormat can replace the X window of a record. Events still waiting for the old X id then
// match no record and are dropped.
PlatformWindow* windowOfX(Window xWindow) {
  for (PlatformWindow& record : windows) {
    if (record.used && record.xWindow == xWindow) return &record;
  }
  return nullptr;
}

struct FrameMargins {
  int left, top, right, bottom;
};

// The frame the style puts around the client area, in the platform's figures at 96 dpi.
FrameMargins frameOf(DWORD style, DWORD exStyle, bool hasMenu) {
  // The borders do not add up: the strongest style wins. WS_THICKFRAME with WS_CAPTION gives 8 at
  // the left, right and bottom and 8 + 23 = 31 at the top, so a 640 x 480 client area needs an
  // outer size of 656 x 519. A menu makes the top 51.
  int border = 0;
  if (style & WS_THICKFRAME) {
    border = 8;
  } else if (style & WS_DLGFRAME) {
    border = 3;
  } else if (style & WS_BORDER) {
    border = 1;
  }
  if (exStyle & WS_EX_CLIENTEDGE) border += 2;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be present. A plain test
  // for nonzero would give every bordered window a title bar.
  int caption = ((style & WS_CAPTION) == WS_CAPTION) ? 23 : 0;
  int menu = hasMenu ? 20 : 0;
  return {border, border + caption + menu, border, border};
}

// The client size the outer size leaves; an X window is at least 1 x 1.
void updateClientSize(PlatformWindow& record) {
  FrameMargins frame = frameOf(record.style, record.exStyle, record.hasMenu);
  // An outer size smaller than the frame is raised to 1 rather than passed on, because X refuses a
  // zero size. With a sizing frame and a caption, an outer height of 30 leaves 30 - 31 - 8 = -9,
  // which becomes 1; the outer size stays as asked.
  record.clientWidth = std::max(1, record.width - frame.left - frame.right);
  record.clientHeight = std::max(1, record.height - frame.top - frame.bottom);
}

// Decoration bits of the window manager hints.
const unsigned long kMotifHintsDecorations = 1ul << 1;
// Bit 0 is left out on purpose: in the Motif hints it means all decorations and turns the other
// bits into exceptions.
const unsigned long kDecorBorder = 1ul << 1;
const unsigned long kDecorResize = 1ul << 2;
const unsigned long kDecorTitle = 1ul << 3;
const unsigned long kDecorMenu = 1ul << 4;
const unsigned long kDecorMinimize = 1ul << 5;
const unsigned long kDecorMaximize = 1ul << 6;

// A style without frame bits gives 0. As applyDecorations still marks the field as valid, that
// asks the window manager for a bare window, as full-screen programs want, and not for its default
// decorations.
unsigned long decorationsOf(DWORD style) {
  unsigned long decorations = 0;
  if (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) decorations |= kDecorBorder;
  if (style & WS_THICKFRAME) decorations |= kDecorResize;
  if ((style & WS_CAPTION) == WS_CAPTION) decorations |= kDecorTitle;
  if (style & WS_SYSMENU) decorations |= kDecorMenu;
  if (style & WS_MINIMIZEBOX) decorations |= kDecorMinimize;
  if (style & WS_MAXIMIZEBOX) decorations |= kDecorMaximize;
  return decorations;
}

void applyDecorations(const PlatformWindow& record) {
  // Xlib expects property data of format 32 as an array of long, even where long has 64 bits, so
  // the element type must not be changed to a 32-bit integer. The fields are flags, functions,
  // decorations, input mode and status; the flags declare only the decorations as set.
  long hints[5] = {static_cast<long>(kMotifHintsDecorations), 0,
                   static_cast<long>(decorationsOf(record.style)), 0, 0};
  XChangeProperty(display, record.xWindow, motifHintsAtom, motifHintsAtom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
}

void applyPlacementHints(const PlatformWindow& record) {
  XSizeHints hints{};
  // Without a stated position many window managers choose a place themselves and disregard the
  // coordinates given to XCreateWindow.
  hints.flags = PPosition | PSize;
  hints.x = record.x;
  hints.y = record.y;
  hints.width = record.clientWidth;
  hints.height = record.clientHeight;
  XSetWMNormalHints(display, record.xWindow, &hints);
}

Cursor xCursorOf(HCURSOR cursor) {
  // One X cursor per stock entry, created at first use and then shared by all windows with that
  // class cursor. A null or unknown cursor matches no entry and falls through to None.
  static Cursor made[sizeof stockCursors / sizeof stockCursors[0]];
  for (size_t i = 0; i < sizeof stockCursors / sizeof stockCursors[0]; ++i) {
    if (cursor != &stockCursors[i]) continue;
    if (made[i] == 0) made[i] = XCreateFontCursor(display, stockCursors[i].xShape);
    return made[i];
  }
  return None;  // the parent's cursor
}

// Creates the X window of record with visual (inside an X error trap); the old one, if any, is
// the caller's to destroy.
void createXWindow(PlatformWindow& record, Visual* visual, int depth) {
  Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes{};
  // A window whose visual differs from that of the root needs a colormap made for its own visual,
  // or the server answers BadMatch.
  attributes.colormap = XCreateColormap(display, root, visual, AllocNone);
  // Must be set even though the border is 0 wide: the default is to copy the parent's border
  // pixmap, which fails with BadMatch when the depths differ.
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;  // no background brush: nothing erases the client area
  attributes.event_mask = kEventMask;
  attributes.cursor = xCursorOf(classes[record.classIndex].cursor);
  unsigned long mask = CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask | CWCursor;
  // NextRequest gives the number of the request about to be issued, so nothing that sends a
  // request may come between this line and XCreateWindow. The colormap and the cursor are
  // therefore made before it.
  record.resizeSerial = NextRequest(display);
  record.xWindow =
      XCreateWindow(display, root, record.x, record.y, record.clientWidth, record.clientHeight, 0,
                    depth, InputOutput, visual, mask, &attributes);
  record.colormap = attributes.colormap;
  record.visual = XVisualIDFromVisual(visual);
  XStoreName(display, record.xWindow, record.title.c_str());
  // Announces that the window handles close requests itself. The window manager then sends a
  // client message, which becomes WM_CLOSE; without this it would typically cut the program's
  // connection.
  XSetWMProtocols(display, record.xWindow, &deleteWindowAtom, 1);
  applyPlacementHints(record);
  applyDecorations(record);
}

void destroyXWindow(Window xWindow, Colormap colormap) {
  if (xWindow != 0) XDestroyWindow(display, xWindow);
  if (colormap != 0) XFreeColormap(display, colormap);
}

// Sends WM_SIZE with the client size to the class's window procedure, as the platform does when
// a call changes the size.
void sendSize(PlatformWindow& record) {
  // Calls the procedure directly and not through the queue, so the program has handled the new
  // size before the call that caused it returns. The procedure may call back into the functions
  // here, so the record must be complete by then.
  WNDPROC procedure = classes[record.classIndex].procedure;
  procedure(&record, WM_SIZE, SIZE_RESTORED, MAKELPARAM(record.clientWidth, record.clientHeight));
}

void forgetMessagesOf(HWND window);

}  // namespace

// SetPixelFormat may replace the X window, so an id obtained before that call must be fetched
// again.
unsigned long win32XWindow(HWND window) {
  PlatformWindow* record = ownWindow(window);
  return record != nullptr ? record->xWindow : 0;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD exStyle) {
  if (rect == nullptr) return fail(ERROR_INVALID_PARAMETER);
  FrameMargins frame = frameOf(style, exStyle, hasMenu != FALSE);
  // The inverse of updateClientSize: it grows a client rectangle to the outer one. With a sizing
  // frame and a caption, {0, 0, 640, 480} becomes {-8, -31, 648, 488}. The left and top may go
  // negative, since only the size matters to most callers.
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
  // The default marker in x decides for both coordinates, and the one in width for both sizes, so
  // y or height is ignored when its partner is CW_USEDEFAULT.
  record->x = (x == CW_USEDEFAULT) ? 0 : x;
  record->y = (x == CW_USEDEFAULT) ? 0 : y;
  record->width = (width == CW_USEDEFAULT) ? 640 : std::max(0, width);
  record->height = (width == CW_USEDEFAULT) ? 480 : std::max(0, height);
  updateClientSize(*record);
  XErrorTrap trap;
  createXWindow(*record, DefaultVisual(display, screen), DefaultDepth(display, screen));
  if (int error = trap.finish()) {
    // Xlib assigns ids on the client side, so they are nonzero even when the server refused the
    // window. Destroying them may then raise errors of its own, hence a second trap. The first
    // code was already copied into error, because the new trap resets the shared variable.
    XErrorTrap cleanup;
    destroyXWindow(record->xWindow, record->colormap);
    fail(errorOfXError(error));
    return nullptr;
  }
  // Must come before the calls below: the window procedure may use its handle while handling
  // WM_SIZE, and both it and ShowWindow would be turned away by ownWindow as long as the record is
  // unused.
  record->used = true;
  record->dc.window = record;
  sendSize(*record);
  if (style & WS_VISIBLE) ShowWindow(record, SW_SHOW);
  return record;
}

BOOL DestroyWindow(HWND window) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  // The context is released while its drawable still exists; otherwise it would stay current on a
  // destroyed window. A context that is current on another window is left alone.
  if (wglGetCurrentContext() != nullptr && glXGetCurrentDrawable() == record->xWindow) {
    wglMakeCurrent(nullptr, nullptr);
  }
  {
    XErrorTrap trap;
    destroyXWindow(record->xWindow, record->colormap);
  }
  if (focusWindow == window) focusWindow = nullptr;
  // The handle is the record's address, which the next window created may receive again. Messages
  // left in the queue would then be delivered to that new window.
  forgetMessagesOf(window);
  *record = PlatformWindow{};
  return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  // The return value is the earlier visibility, not success: FALSE for a window that was hidden is
  // a normal result. Every command other than SW_HIDE simply maps the window. X errors are
  // swallowed by the trap and not reported.
  BOOL wasVisible = (record->style & WS_VISIBLE) ? TRUE : FALSE;
  XErrorTrap trap;
  if (command == SW_HIDE) {
    XUnmapWindow(display, record->xWindow);
    record->style &= ~WS_VISIBLE;
  } else {
    XMapWindow(display, record->xWindow);
    record->style |= WS_VISIBLE;
  }
  return wasVisible;
}

namespace {
// Asks the server for the input focus on record's window; false when it refuses (the window is
// not viewable yet, for instance while a window manager has not mapped it).
bool takeFocus(const PlatformWindow& record) {
  XErrorTrap trap;
  XSetInputFocus(display, record.xWindow, RevertToParent, CurrentTime);
  // The server answers BadMatch when the window is not viewable. That is only known after the
  // round trip in finish, so the focus record is changed by the callers once this returns true.
  return trap.finish() == 0;
}
}  // namespace

BOOL SetForegroundWindow(HWND window) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  {
    // The braces end this trap before takeFocus starts its own, since two open traps would
    // overwrite each other's error code. An error from raising the window is ignored; only the
    // focus decides the result.
    XErrorTrap trap;
    XRaiseWindow(display, record->xWindow);
  }
  if (!takeFocus(*record)) return fail(ERROR_INVALID_PARAMETER);
  focusWindow = window;
  return TRUE;
}

HWND SetFocus(HWND window) {
  HWND previous = focusWindow;
  // A null window clears only our record and sends nothing to the server. A null result can mean
  // either that no window had the focus or that the call failed; the last error tells them apart
  // only if it was cleared beforehand.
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

// Zero is both the failure value and a valid style, so a caller that must tell them apart has to
// call SetLastError(ERROR_SUCCESS) first and check GetLastError afterwards.
LONG GetWindowLongA(HWND window, int index) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  if (index == GWL_STYLE) return static_cast<LONG>(record->style);
  if (index == GWL_EXSTYLE) return static_cast<LONG>(record->exStyle);
  return fail(ERROR_INVALID_INDEX);
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  // The value replaces the whole field but nothing is sent to the server. New styles reach the
  // screen with the next SetWindowPos: it always recomputes the client size, and SWP_FRAMECHANGED
  // makes it update the decorations.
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
  // The size is recomputed even under SWP_NOSIZE, because a style change alters the client area of
  // an unchanged outer size. A 656 x 519 window that loses its sizing frame and caption goes from
  // a 640 x 480 client area to 656 x 519, so its X window must be resized and WM_SIZE sent.
  int oldClientWidth = record->clientWidth;
  int oldClientHeight = record->clientHeight;
  updateClientSize(*record);
  bool resized = record->clientWidth != oldClientWidth || record->clientHeight != oldClientHeight;
  XErrorTrap trap;
  if (flags & SWP_FRAMECHANGED) applyDecorations(*record);
  if (!(flags & SWP_NOMOVE) || resized) {
    // Taken directly before the request it numbers, so that sizeMessage ignores notifications the
    // server produced before carrying it out.
    record->resizeSerial = NextRequest(display);
    XMoveResizeWindow(display, record->xWindow, record->x, record->y, record->clientWidth,
                      record->clientHeight);
  }
  if (!(flags & SWP_NOZORDER)) {
    // Only HWND_BOTTOM lowers the window. Any other value, including the handle of another window,
    // raises it to the top.
    if (insertAfter == HWND_BOTTOM) {
      XLowerWindow(display, record->xWindow);
    } else {
      XRaiseWindow(display, record->xWindow);
    }
  }
  // The trap has to end before the lines below, as ShowWindow opens its own and sendSize runs the
  // program's code. WM_SIZE comes last, so the procedure sees the final visibility and size.
  if (int error = trap.finish()) return fail(errorOfXError(error));
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  if (resized) sendSize(*record);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL /*repaint*/) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetClientRect(HWND window, RECT* rect) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  if (rect == nullptr) return fail(ERROR_INVALID_PARAMETER);
  *rect = {0, 0, record->clientWidth, record->clientHeight};
  return TRUE;
}

// The position is the one last asked for through a call, as X notifications do not update it. The
// size also follows resizes made by the user, once their events have been taken from X.
BOOL GetWindowRect(HWND window, RECT* rect) {
  PlatformWindow* record = ownWindow(window);
  if (record == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  if (rect == nullptr) return fail(ERROR_INVALID_PARAMETER);
  *rect = {record->x, record->y, record->x + record->width, record->y + record->height};
  return TRUE;
}

BOOL UnregisterClassA(const char* className, HINSTANCE /*instance*/) {
  int index = findClass(className);
  if (index < 0) return fail(ERROR_CLASS_DOES_NOT_EXIST);
  for (const PlatformWindow& record : windows) {
    if (record.used && record.classIndex == index) return fail(ERROR_CLASS_HAS_WINDOWS);
  }
  classes[index] = WindowClass{};
  return TRUE;
}

// ============================================================================
// Device contexts, pixel formats, OpenGL contexts
// ============================================================================

struct PlatformGlContext {
  bool used;
  GLXContext context;
};

namespace {

const int kMaxFormats = 256;
XVisualInfo formats[kMaxFormats];
// The list is built once and then kept, because windows store format numbers and later calls look
// them up again. A number is the array index plus 1, which leaves 0 free to mean no format.
int formatCount = -1;  // -1 until the screen's visuals have been listed

const int kMaxGlContexts = 64;
PlatformGlContext glContexts[kMaxGlContexts];
HGLRC currentGlContext = nullptr;

int glxConfig(XVisualInfo& visual, int attribute) {
  int value = 0;
  // A failed query counts as 0, so a visual that GLX cannot describe fails the tests in
  // listFormats and does not become a format.
  if (glXGetConfig(display, &visual, attribute, &value) != 0) return 0;
  return value;
}

// The pixel formats: the screen's visuals that OpenGL can draw to in RGBA, numbered from 1.
void listFormats() {
  if (formatCount >= 0) return;
  // Set before the extension check so that a display without GLX is asked only once. The list then
  // stays empty and every format number is rejected as out of range.
  formatCount = 0;
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(display, &errorBase, &eventBase)) return;
  XVisualInfo wanted{};
  wanted.screen = screen;
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
  for (int i = 0; i < count && formatCount < kMaxFormats; ++i) {
    if (glxConfig(visuals[i], GLX_USE_GL) && glxConfig(visuals[i], GLX_RGBA)) {
      // The entry is copied because the array is freed below. The Visual it points to belongs to
      // the display connection and remains valid.
      formats[formatCount++] = visuals[i];
    }
  }
  if (visuals != nullptr) XFree(visuals);
}

int formatOfVisual(VisualID id) {
  for (int i = 0; i < formatCount; ++i) {
    if (formats[i].visualid == id) return i + 1;
  }
  return 0;
}

// The device context of one of our windows, null for anything else.
PlatformDeviceContext* ownDc(HDC dc) {
  // A device context is a member of its window record, so it exists as long as the window does and
  // there is one per window. As with ownRecord, the handle is compared but not read.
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
  // X fixes the visual of a window at creation, so choosing another one takes a new window. When
  // the visual already matches, nothing is done and the X id stays the same.
  XVisualInfo& visual = formats[format - 1];
  if (record.visual == visual.visualid) return true;
  // Saved first, because createXWindow overwrites both ids in the record. The old window is
  // destroyed only after the new one is mapped, so the program is not without a window in between.
  Window oldWindow = record.xWindow;
  Colormap oldColormap = record.colormap;
  bool visible = (record.style & WS_VISIBLE) != 0;
  XErrorTrap trap;
  createXWindow(record, visual.visual, visual.depth);
  if (visible) XMapWindow(display, record.xWindow);
  destroyXWindow(oldWindow, oldColormap);
  return trap.finish() == 0;
}

}  // namespace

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
  // At most 24 entries are used: three single flags, ten pairs and the terminator. New attributes
  // must keep within the 32.
  int attributes[32];
  int count = 0;
  attributes[count++] = GLX_RGBA;
  // Flags such as this one stand alone in the list, while sizes are pairs of name and value.
  // Leaving the flag out is not neutral: glXChooseVisual then considers only single-buffered
  // visuals.
  if (descriptor->dwFlags & PFD_DOUBLEBUFFER) attributes[count++] = GLX_DOUBLEBUFFER;
  if (descriptor->dwFlags & PFD_STEREO) attributes[count++] = GLX_STEREO;
  // Asking for 32 colour bits gives 32 / 3 = 10, capped to 8 per channel; 24 also gives 8, and 16
  // gives 5. These are minimums, so a visual with more bits still qualifies.
  int channel = channelBits(descriptor->cColorBits);
  addAttribute(attributes, count, GLX_RED_SIZE, channel);
  addAttribute(attributes, count, GLX_GREEN_SIZE, channel);
  addAttribute(attributes, count, GLX_BLUE_SIZE, channel);
  addAttribute(attributes, count, GLX_ALPHA_SIZE, descriptor->cAlphaBits);
  addAttribute(attributes, count, GLX_DEPTH_SIZE, descriptor->cDepthBits);
  addAttribute(attributes, count, GLX_STENCIL_SIZE, descriptor->cStencilBits);
  addAttribute(attributes, count, GLX_AUX_BUFFERS, descriptor->cAuxBuffers);
  int accumChannel = std::min(16, descriptor->cAccumBits / 3);
  addAttribute(attributes, count, GLX_ACCUM_RED_SIZE, accumChannel);
  addAttribute(attributes, count, GLX_ACCUM_GREEN_SIZE, accumChannel);
  addAttribute(attributes, count, GLX_ACCUM_BLUE_SIZE, accumChannel);
  attributes[count++] = None;
  XVisualInfo* chosen = glXChooseVisual(display, screen, attributes);
  if (chosen == nullptr) return fail(ERROR_INVALID_PIXEL_FORMAT);
  // Turns the visual into its number in our list, as later calls work with numbers only. A visual
  // that is not in the list counts as a failure.
  int format = formatOfVisual(chosen->visualid);
  XFree(chosen);
  if (format == 0) return fail(ERROR_INVALID_PIXEL_FORMAT);
  return format;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* /*descriptor*/) {
  PlatformDeviceContext* device = ownDc(dc);
  if (device == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  listFormats();
  if (format < 1 || format > formatCount) return fail(ERROR_INVALID_PIXEL_FORMAT);
  // A window takes its format once. Setting the same number again succeeds without doing anything;
  // a different one is refused, as contexts may already depend on the visual.
  if (device->pixelFormat != 0) {
    return device->pixelFormat == format ? TRUE : fail(ERROR_INVALID_PIXEL_FORMAT);
  }
  if (!recreateWithFormat(*device->window, format)) return fail(ERROR_INVALID_PIXEL_FORMAT);
  device->pixelFormat = format;
  return TRUE;
}

int GetPixelFormat(HDC dc) {
  PlatformDeviceContext* device = ownDc(dc);
  if (device == nullptr) return fail(ERROR_INVALID_WINDOW_HANDLE);
  return device->pixelFormat;
}

namespace {
int lowestBit(unsigned long mask) {
  int shift = 0;
  // A mask of 0xFF0000 gives 16. The test for zero is needed because an empty mask has no set bit
  // and the loop would otherwise not end; it gives 0.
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
  // A null descriptor is a question for the number of formats. Callers can then go through 1 to
  // that number, which is also what a successful description returns.
  if (descriptor == nullptr) return formatCount;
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
  // The sum leaves out alpha, so 8 bits in each of the four channels gives 24 here. The
  // accumulation total below does include its alpha: four channels of 16 give 64.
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
  // GLX requires the context and the window to have matching visuals. SetPixelFormat gave the
  // window the visual of this format, and the context is created from the same list entry.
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
  // The null argument means no display lists are shared with another context, and True asks for
  // direct rendering where it can be had.
  GLXContext context = glXCreateContext(display, &formats[device->pixelFormat - 1], nullptr, True);
  if (trap.finish() != 0 || context == nullptr) {
    fail(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  entry->used = true;
  entry->context = context;
  return entry;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
  if (context == nullptr) {
    // A null context releases the current one whatever dc is, and succeeds even if there was
    // nothing to release. The GLX call is skipped when none of our contexts was made current, so
    // one set by another library is not disturbed.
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
  currentGlContext = context;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
  PlatformGlContext* entry = ownRecord(glContexts, context);
  if (entry == nullptr) return fail(ERROR_INVALID_PARAMETER);
  // Released before the record is cleared, since currentGlContext would otherwise keep pointing at
  // an emptied entry.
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
  glXSwapBuffers(display, device->window->xWindow);
  return TRUE;
}

// ============================================================================
// Display modes
// ============================================================================

namespace {

// The few XRandR calls used, loaded from libXrandr.so.2 when it is there.
struct RandrSize {
  // The array returned by XRRConfigSizes is read through this type, so the order and types of the
  // members must match the library's own size structure.
  int width, height, widthMm, heightMm;
};
// The tried flag is separate from usable so that a missing library is looked for only once. The
// screen configuration is opaque to us and passed around as void*.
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
  // The order matters: the last operand calls through a loaded pointer, so the null checks must
  // come first. The library is not closed, because the pointers are needed until the exit handler
  // has run.
  randr.usable = randr.queryExtension && randr.getScreenInfo && randr.freeScreenConfigInfo &&
                 randr.configSizes && randr.configCurrentConfiguration && randr.setScreenConfig &&
                 randr.queryExtension(display, &eventBase, &errorBase);
  return randr.usable;
}

// The size the program started with, kept once a change has been made, so it can come back.
bool modeChanged = false;
// A forked child inherits both the modeChanged flag and the exit handler. Comparing process ids
// keeps a child that exits from switching the screen back while its parent still runs.
pid_t modeChanger = 0;
int originalSizeIndex = 0;
unsigned short originalRotation = 0;

// Sets the screen to the XRandR size index; on the first change, remembers the original one.
bool setRandrSize(int sizeIndex) {
  Window root = RootWindow(display, screen);
  void* config = randr.getScreenInfo(display, root);
  if (config == nullptr) return false;
  unsigned short rotation = 0;
  // The call also yields the present rotation, which is passed back below so that only the size
  // changes.
  int current = randr.configCurrentConfiguration(config, &rotation);
  bool done = randr.setScreenConfig(display, config, root, sizeIndex, rotation, CurrentTime) == 0;
  randr.freeScreenConfigInfo(config);
  // Only the first successful change stores the original. Going from 1920 x 1080 to 1024 x 768 and
  // on to 800 x 600 keeps 1920 x 1080 as the size to return to; a failed change stores nothing.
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
    // Only an exact match counts; no nearest size is chosen. The sizes array belongs to config, so
    // it must not be touched once config is freed.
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
  // The process may be ending, and a request still in Xlib's output buffer would be lost. Clearing
  // the flag afterwards makes a second call, such as the one at exit, do nothing.
  XSync(display, False);
  modeChanged = false;
}

// A mode set for full screen is the program's only: it goes back when the process ends.
void restoreModeAtExit() {
  static bool registered = false;
  if (!registered) std::atexit(restoreOriginalMode);
  registered = true;
}

void currentScreenSize(int& width, int& height) {
  Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  // The root window's size is asked from the server because the width and height Xlib stores with
  // the connection do not follow a later mode change by themselves.
  XGetGeometry(display, RootWindow(display, screen), &root, &x, &y, &w, &h, &border, &depth);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

// Bits per pixel the screen offers: its depth, and the pixel size X stores that depth in.
bool screenHasBitsPerPixel(int bits) {
  // With a depth of 24 stored in 32-bit pixels, both 24 and 32 are accepted and 16 is not. The
  // depth itself is never changed by the calls here.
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
  // Accepts structures that stop before dmICMMethod, as older callers pass, since the members read
  // below lie ahead of it.
  if (mode != nullptr && mode->dmSize < offsetof(DEVMODEA, dmICMMethod)) {
    return DISP_CHANGE_BADPARAM;
  }
  if (openDisplay() == nullptr) return DISP_CHANGE_FAILED;
  if (mode == nullptr) {
    // A null mode means going back to the original mode. It succeeds even when no change was made
    // before, and with CDS_TEST nothing is touched.
    if (!(flags & CDS_TEST)) restoreOriginalMode();
    return DISP_CHANGE_SUCCESSFUL;
  }
  if ((mode->dmFields & DM_BITSPERPEL) && mode->dmBitsPerPel != 0 &&
      !screenHasBitsPerPixel(static_cast<int>(mode->dmBitsPerPel))) {
    return DISP_CHANGE_BADMODE;
  }
  int width = 0, height = 0;
  currentScreenSize(width, height);
  // A dimension that is not flagged in dmFields, or is zero, keeps its present value: asking only
  // for a width of 800 on a 1280 x 720 screen looks for 800 x 720.
  int wantedWidth = width, wantedHeight = height;
  if ((mode->dmFields & DM_PELSWIDTH) && mode->dmPelsWidth != 0) {
    wantedWidth = static_cast<int>(mode->dmPelsWidth);
  }
  if ((mode->dmFields & DM_PELSHEIGHT) && mode->dmPelsHeight != 0) {
    wantedHeight = static_cast<int>(mode->dmPelsHeight);
  }
  // Tested before XRandR is needed, so a request for the present size succeeds even on a server
  // without it.
  if (wantedWidth == width && wantedHeight == height) return DISP_CHANGE_SUCCESSFUL;
  if (!randrAvailable()) return DISP_CHANGE_BADMODE;
  int sizeIndex = randrSizeIndex(wantedWidth, wantedHeight);
  if (sizeIndex < 0) return DISP_CHANGE_BADMODE;
  // A test passes through the same checks as a real change and stops just before it.
  // CDS_FULLSCREEN and CDS_UPDATEREGISTRY are accepted but make no difference to what happens.
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if (!setRandrSize(sizeIndex)) return DISP_CHANGE_FAILED;
  restoreModeAtExit();
  return DISP_CHANGE_SUCCESSFUL;
}

// ============================================================================
// Message boxes and system texts
// ============================================================================

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT /*type*/) {
  // The text goes to the error stream and the call returns at once with IDOK, whatever buttons the
  // type asked for. A program asking a yes or no question gets neither answer.
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "Error",
               text != nullptr ? text : "");
  std::fflush(stderr);
  return IDOK;
}

namespace {

struct SystemText {
  DWORD code;
  const char* text;
};

const SystemText kSystemTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough room left for this operation."},
    {ERROR_NOT_READY, "The display is not ready."},
    {ERROR_GEN_FAILURE, "The display server refused the request."},
    {ERROR_INVALID_PARAMETER, "A parameter is not valid."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small for the text."},
    {ERROR_MOD_NOT_FOUND, "The module is not loaded."},
    {ERROR_MR_MID_NOT_FOUND, "There is no text for this message number."},
    {ERROR_INVALID_WINDOW_HANDLE, "The window handle is not valid."},
    {ERROR_CANNOT_FIND_WND_CLASS, "There is no window class of that name."},
    {ERROR_CLASS_ALREADY_EXISTS, "The window class is already registered."},
    {ERROR_CLASS_DOES_NOT_EXIST, "The window class does not exist."},
    {ERROR_CLASS_HAS_WINDOWS, "The window class still has windows."},
    {ERROR_INVALID_INDEX, "The index is not valid."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "There is no resource of that name."},
    {ERROR_INVALID_PIXEL_FORMAT, "The pixel format is not valid."},
};

const char* systemTextOf(DWORD code) {
  for (const SystemText& entry : kSystemTexts) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

}  // namespace

DWORD FormatMessageA(DWORD flags, const void* /*source*/, DWORD messageId, DWORD /*languageId*/,
                     char* buffer, DWORD size, void* /*arguments*/) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || buffer == nullptr) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  const char* text = systemTextOf(messageId);
  if (text == nullptr) return fail(ERROR_MR_MID_NOT_FOUND);
  // The line break is part of the text and of the returned length, the final zero is not. "A
  // parameter is not valid." has 25 characters, so 27 is returned and the buffer must hold 28.
  std::string line = std::string(text) + "\r\n";
  DWORD length = static_cast<DWORD>(line.size());
  // With this flag, buffer is really the address of a char* that receives a new block, and size is
  // only its minimum length. The block comes from malloc and is the caller's to release with
  // LocalFree.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    size_t blockSize = std::max<size_t>(length + 1, size);
    char* block = static_cast<char*>(std::malloc(blockSize));
    if (block == nullptr) return fail(ERROR_NOT_ENOUGH_MEMORY);
    std::memcpy(block, line.c_str(), length + 1);
    *reinterpret_cast<char**>(buffer) = block;
    return length;
  }
  // The size is checked before anything is written, so a buffer that is too small is left
  // unchanged and no shortened text is given.
  if (length + 1 > size) return fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, line.c_str(), length + 1);
  return length;
}

void* LocalFree(void* block) {
  std::free(block);
  return nullptr;
}

// ============================================================================
// Messages
// ============================================================================

namespace {

const int kQueueCapacity = 512;
// Messages lie in order of arrival with the oldest at index 0, and all windows share the one
// array.
MSG queue[kQueueCapacity];
int queueLength = 0;

void enqueue(const MSG& message) {
  if (queueLength < kQueueCapacity) queue[queueLength++] = message;  // a full queue drops it
}

void removeQueued(int index) {
  // Closes the gap by moving the later messages down, which preserves their order. Indices above
  // the removed one shift by one, so callers that continue a scan have to allow for that.
  for (int i = index + 1; i < queueLength; ++i) queue[i - 1] = queue[i];
  --queueLength;
}

void forgetMessagesOf(HWND window) {
  // Runs from the end so that a removal only moves messages that were already checked; going
  // forward would skip the one that slides into the gap.
  for (int i = queueLength - 1; i >= 0; --i) {
    if (queue[i].hwnd == window) removeQueued(i);
  }
}

// The MK_ flags of an X button and modifier state.
WPARAM keyFlagsOf(unsigned int state) {
  WPARAM flags = 0;
  if (state & Button1Mask) flags |= MK_LBUTTON;
  if (state & Button2Mask) flags |= MK_MBUTTON;
  if (state & Button3Mask) flags |= MK_RBUTTON;
  if (state & ShiftMask) flags |= MK_SHIFT;
  if (state & ControlMask) flags |= MK_CONTROL;
  return flags;
}

// X buttons 1, 2 and 3: their MK_ flag and their press and release messages.
struct MouseButton {
  unsigned int xButton;
  WPARAM flag;
  UINT down, up;
};
const MouseButton kMouseButtons[] = {
    {Button1, MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP},
    {Button2, MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP},
    {Button3, MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP},
};

const MouseButton* mouseButtonOf(unsigned int xButton) {
  for (const MouseButton& button : kMouseButtons) {
    if (button.xButton == xButton) return &button;
  }
  return nullptr;
}

bool sizeMessage(const XConfigureEvent& event, PlatformWindow& record, MSG& message) {
  // An event carries the number of the last request the server had handled. If it is older than
  // our last resize, it describes a size we have already replaced, and accepting it would undo the
  // record for a moment.
  if (event.window != record.xWindow || event.serial < record.resizeSerial) return false;
  // Our own resizes come back as events with the size already recorded. They are dropped here
  // because sendSize has told the program; plain moves end here too.
  if (event.width == record.clientWidth && event.height == record.clientHeight) return false;
  FrameMargins frame = frameOf(record.style, record.exStyle, record.hasMenu);
  record.clientWidth = event.width;
  record.clientHeight = event.height;
  // X reports the client size, so the outer size is rebuilt from it. With a sizing frame and a
  // caption, 800 x 600 gives 816 x 639.
  record.width = event.width + frame.left + frame.right;
  record.height = event.height + frame.top + frame.bottom;
  message.message = WM_SIZE;
  message.wParam = SIZE_RESTORED;
  message.lParam = MAKELPARAM(event.width, event.height);
  return true;
}

bool buttonMessageOf(const XButtonEvent& event, MSG& message) {
  message.time = static_cast<DWORD>(event.time);
  message.pt = {event.x_root, event.y_root};
  // X reports the wheel as buttons 4 and 5, with a press and a release for each notch. Only the
  // press gives a message, or every notch would count twice.
  if (event.button == Button4 || event.button == Button5) {
    if (event.type != ButtonPress) return false;
    int delta = (event.button == Button4) ? WHEEL_DELTA : -WHEEL_DELTA;
    message.message = WM_MOUSEWHEEL;
    message.wParam = MAKEWPARAM(static_cast<int>(keyFlagsOf(event.state)), delta);
    // Wheel messages carry screen coordinates, unlike the button messages below, which carry
    // client coordinates.
    message.lParam = MAKELPARAM(event.x_root, event.y_root);
    return true;
  }
  const MouseButton* button = mouseButtonOf(event.button);
  if (button == nullptr) return false;
  bool pressed = event.type == ButtonPress;
  message.message = pressed ? button->down : button->up;
  WPARAM flags = keyFlagsOf(event.state);  // the state before this event
  // X gives the state before the event, while the message must show the state after it. A left
  // press with Shift held arrives with only Shift set and gets MK_LBUTTON added; on release the
  // button is still set and is removed.
  message.wParam = pressed ? (flags | button->flag) : (flags & ~button->flag);
  message.lParam = MAKELPARAM(event.x, event.y);
  return true;
}

// The message an X event gives, if any.
bool messageOfEvent(XEvent& event, MSG& message) {
  PlatformWindow* record = windowOfX(event.xany.window);
  if (record == nullptr) return false;
  message = MSG{};
  message.hwnd = record;
  switch (event.type) {
    case ConfigureNotify: return sizeMessage(event.xconfigure, *record, message);
    case ClientMessage:
      // Client messages can come from any program and for any purpose, so the type, the format and
      // the first data item must all match before one counts as a close request.
      if (event.xclient.message_type != protocolsAtom || event.xclient.format != 32 ||
          static_cast<Atom>(event.xclient.data.l[0]) != deleteWindowAtom) {
        return false;
      }
      message.message = WM_CLOSE;
      return true;
    case MotionNotify:
      message.message = WM_MOUSEMOVE;
      message.wParam = keyFlagsOf(event.xmotion.state);
      message.lParam = MAKELPARAM(event.xmotion.x, event.xmotion.y);
      message.time = static_cast<DWORD>(event.xmotion.time);
      message.pt = {event.xmotion.x_root, event.xmotion.y_root};
      return true;
    case ButtonPress:
    case ButtonRelease: return buttonMessageOf(event.xbutton, message);
    default: return false;
  }
}

void takeXEvents() {
  if (display == nullptr) return;
  // XPending also flushes our buffered requests and does not block. The loop therefore takes what
  // has arrived and returns to the program instead of waiting for more.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    MSG message;
    if (messageOfEvent(event, message)) enqueue(message);
  }
}

bool matches(const MSG& message, HWND window, UINT first, UINT last) {
  if (window != nullptr && message.hwnd != window) return false;
  // A range of 0 to 0 means no filter. Otherwise both ends are included, so equal values select a
  // single message.
  if (first == 0 && last == 0) return true;
  return message.message >= first && message.message <= last;
}

}  // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
  // A procedure that passes WM_CLOSE on to this default has its window destroyed, so its handle is
  // no longer valid after the call. Other messages have no default action.
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT removeFlags) {
  if (message == nullptr) return fail(ERROR_INVALID_PARAMETER);
  takeXEvents();
  // Returns the oldest message that fits, which may lie behind others that do not. Without
  // PM_REMOVE it stays in place and the next call finds it again.
  for (int i = 0; i < queueLength; ++i) {
    if (!matches(queue[i], window, first, last)) continue;
    *message = queue[i];
    if (removeFlags & PM_REMOVE) removeQueued(i);
    return TRUE;
  }
  return FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
  if (message == nullptr) return 0;
  // The handle is checked again because the window may have been destroyed between taking the
  // message and dispatching it; the message is then ignored.
  PlatformWindow* record = ownWindow(message->hwnd);
  if (record == nullptr) return 0;
  WNDPROC procedure = classes[record->classIndex].procedure;
  return procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

int pumpNativeMessages() {
  int dispatched = 0;
  MSG message;
  // Takes one message at a time, since a procedure may destroy windows or cause new events while
  // it runs. The loop ends when nothing is left, and the count includes messages whose window had
  // gone.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&message);
    ++dispatched;
  }
  return dispatched;
}
