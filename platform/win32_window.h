// Desktop window calls in the shape the native window layer expects: window
// classes, windows, device contexts, pixel formats, OpenGL contexts, display
// modes, message boxes, last-error texts and a message pump, with the desktop
// platform's names, record layouts and numeric values, implemented over X11
// and GLX.
//
// How the calls map:
// - A window is an X window on one connection opened on first use (DISPLAY).
//   The X window is the client area; the outer rectangle the calls take and
//   report is the client area plus the frame the style implies (fixed figures:
//   8 px sizing frame, 3 px dialog frame, 1 px border, 23 px caption, 20 px
//   menu, 2 px client edge). The style decides the decorations the window
//   manager draws (_MOTIF_WM_HINTS).
// - Each window owns one device context. A pixel format is a GLX visual of the
//   screen; setting one whose visual differs from the window's recreates the X
//   window with it. OpenGL contexts are GLX contexts (direct where possible).
// - Messages sent by the calls themselves (WM_SIZE when MoveWindow, SetWindowPos
//   or CreateWindowExA set a client size) reach the class's window procedure at
//   once; X events are turned into messages by PeekMessageA: ConfigureNotify
//   with a new size gives WM_SIZE, the close button WM_CLOSE, pointer motion
//   WM_MOUSEMOVE, buttons 1/2/3 WM_L/M/RBUTTON*, buttons 4/5 WM_MOUSEWHEEL.
// - Display modes: a mode of the current screen size is accepted as it is;
//   another size is set through XRandR (libXrandr.so.2, loaded at run time)
//   when the server offers it, and the original size comes back at exit.
//   Colour depth cannot change on X: only the screen's depth is accepted.
// - MessageBoxA has no dialog toolkit to show: it writes "CAPTION: text" and a
//   line end to stderr and returns IDOK.
// Limits: 32 classes, 64 windows, 64 GL contexts, 256 pixel formats; keyboard,
// paint and move messages are not produced; icons are accepted but not shown.
// Single-threaded use (the last error is per thread).
//
// Failures: a call that fails returns FALSE, 0 or null and leaves the reason for
// GetLastError (ChangeDisplaySettingsA returns a DISP_CHANGE_ code instead);
// nothing here is fatal.
// Depends on: Xlib, GLX.
#pragma once

#include <cstdint>

// --- basic types ------------------------------------------------------------

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using BOOL = int;
using ATOM = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct PlatformWindow;
struct PlatformDeviceContext;
struct PlatformGlContext;
struct PlatformModule;
struct PlatformIcon;
struct PlatformCursor;
struct PlatformBrush;
struct PlatformMenu;

using HWND = PlatformWindow*;
using HDC = PlatformDeviceContext*;
using HGLRC = PlatformGlContext*;
using HINSTANCE = PlatformModule*;
using HICON = PlatformIcon*;
using HCURSOR = PlatformCursor*;
using HBRUSH = PlatformBrush*;
using HMENU = PlatformMenu*;

#ifndef FALSE
const BOOL FALSE = 0;
#endif
#ifndef TRUE
const BOOL TRUE = 1;
#endif

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct RECT {
  LONG left, top, right, bottom;
};

struct POINT {
  LONG x, y;
};

// --- word packing -----------------------------------------------------------

inline WORD LOWORD(uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
inline WORD HIWORD(uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(low)) |
                             (static_cast<DWORD>(static_cast<WORD>(high)) << 16));
}
inline WPARAM MAKEWPARAM(int low, int high) {
  return static_cast<WPARAM>(static_cast<DWORD>(static_cast<WORD>(low)) |
                             (static_cast<DWORD>(static_cast<WORD>(high)) << 16));
}
inline int GET_X_LPARAM(LPARAM lParam) { return static_cast<int16_t>(LOWORD(lParam)); }
inline int GET_Y_LPARAM(LPARAM lParam) { return static_cast<int16_t>(HIWORD(lParam)); }
inline int GET_WHEEL_DELTA_WPARAM(WPARAM wParam) { return static_cast<int16_t>(HIWORD(wParam)); }

// A resource number in the place of a resource name.
inline const char* MAKEINTRESOURCEA(int id) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<WORD>(id)));
}

// --- window classes -----------------------------------------------------------

const UINT CS_VREDRAW = 0x0001;
const UINT CS_HREDRAW = 0x0002;
const UINT CS_OWNDC = 0x0020;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

// Stock icons and cursors (resource numbers, loaded with a null instance).
const int kIdiApplication = 32512;
const int kIdiWinLogo = 32517;
const int kIdcArrow = 32512;
const int kIdcCross = 32515;
const char* const IDI_APPLICATION = MAKEINTRESOURCEA(kIdiApplication);
const char* const IDI_WINLOGO = MAKEINTRESOURCEA(kIdiWinLogo);
const char* const IDC_ARROW = MAKEINTRESOURCEA(kIdcArrow);
const char* const IDC_CROSS = MAKEINTRESOURCEA(kIdcCross);

// Registers a class under its name (case-insensitive); 0 with ERROR_CLASS_ALREADY_EXISTS for a
// taken name, ERROR_INVALID_PARAMETER without name or procedure, ERROR_NOT_ENOUGH_MEMORY when full.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// Removes a class no window uses; FALSE with ERROR_CLASS_DOES_NOT_EXIST or ERROR_CLASS_HAS_WINDOWS.
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
// A stock icon (null instance, IDI_APPLICATION or IDI_WINLOGO); null otherwise.
HICON LoadIconA(HINSTANCE instance, const char* name);
// A stock cursor (null instance, IDC_ARROW or IDC_CROSS); null otherwise.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
// The program's module for a null name; a loaded shared object's handle for its name; else null.
HINSTANCE GetModuleHandleA(const char* moduleName);

// --- windows ------------------------------------------------------------------

const DWORD WS_OVERLAPPED = 0x00000000;
const DWORD WS_POPUP = 0x80000000;
const DWORD WS_VISIBLE = 0x10000000;
const DWORD WS_CLIPSIBLINGS = 0x04000000;
const DWORD WS_CLIPCHILDREN = 0x02000000;
const DWORD WS_BORDER = 0x00800000;
const DWORD WS_DLGFRAME = 0x00400000;
const DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
const DWORD WS_SYSMENU = 0x00080000;
const DWORD WS_THICKFRAME = 0x00040000;
const DWORD WS_MINIMIZEBOX = 0x00020000;
const DWORD WS_MAXIMIZEBOX = 0x00010000;
const DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

const DWORD WS_EX_WINDOWEDGE = 0x00000100;
const DWORD WS_EX_CLIENTEDGE = 0x00000200;
const DWORD WS_EX_APPWINDOW = 0x00040000;

const int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Creates a window of a registered class with the outer rectangle x, y, width, height; sends it
// WM_SIZE with its client size. Null with ERROR_CANNOT_FIND_WND_CLASS, ERROR_NOT_READY (no X
// display), ERROR_NOT_ENOUGH_MEMORY (no free window) or the X server's refusal.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param);
// Destroys the window and its X window; FALSE with ERROR_INVALID_WINDOW_HANDLE.
BOOL DestroyWindow(HWND window);
// Grows a client rectangle to the outer rectangle of a window with that style, menu and ex-style.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD exStyle);

const int SW_HIDE = 0;
const int SW_SHOWNORMAL = 1;
const int SW_SHOW = 5;

// Maps (any show command) or unmaps (SW_HIDE) the window; nonzero when it was visible before.
BOOL ShowWindow(HWND window, int command);
// Raises the window and gives it the input focus; FALSE when the server refuses the focus.
BOOL SetForegroundWindow(HWND window);
// Gives the window the keyboard focus; returns the window that had it, null on failure.
HWND SetFocus(HWND window);

const int GWL_STYLE = -16;
const int GWL_EXSTYLE = -20;

// The style or extended style kept in the window record; 0 with an error for other indices.
LONG GetWindowLongA(HWND window, int index);
// Replaces the style or extended style and returns the old one; the frame follows only after
// SetWindowPos with SWP_FRAMECHANGED, as on the desktop platform.
LONG SetWindowLongA(HWND window, int index, LONG value);

const UINT SWP_NOSIZE = 0x0001;
const UINT SWP_NOMOVE = 0x0002;
const UINT SWP_NOZORDER = 0x0004;
const UINT SWP_NOACTIVATE = 0x0010;
const UINT SWP_FRAMECHANGED = 0x0020;
const UINT SWP_SHOWWINDOW = 0x0040;
const UINT SWP_HIDEWINDOW = 0x0080;
HWND const HWND_TOP = nullptr;
HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);

// Moves, sizes, restacks, shows or hides the window and re-applies its frame, as flags say.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Moves and sizes the window's outer rectangle (XMoveResizeWindow); FALSE with
// ERROR_INVALID_WINDOW_HANDLE when the window is not one of ours.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// The client area: (0, 0) to the client size.
BOOL GetClientRect(HWND window, RECT* rect);
// The outer rectangle in screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);

// --- device contexts, pixel formats, OpenGL contexts ----------------------------

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits, cRedShift;
  BYTE cGreenBits, cGreenShift;
  BYTE cBlueBits, cBlueShift;
  BYTE cAlphaBits, cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the pixel format record is 40 bytes");

const DWORD PFD_DOUBLEBUFFER = 0x00000001;
const DWORD PFD_STEREO = 0x00000002;
const DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
const DWORD PFD_SUPPORT_OPENGL = 0x00000020;
const BYTE PFD_TYPE_RGBA = 0;
const BYTE PFD_TYPE_COLORINDEX = 1;
const BYTE PFD_MAIN_PLANE = 0;

// The window's own device context; null with ERROR_INVALID_WINDOW_HANDLE.
HDC GetDC(HWND window);
// The index (from 1) of the RGBA visual that best meets the descriptor's minimums; 0 if none.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
// Fixes the device's pixel format (once; the same one again is accepted); FALSE on a bad index.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
// The device's pixel format index, 0 while none is set.
int GetPixelFormat(HDC dc);
// Describes format into descriptor (when given and bytes allow); returns the number of formats.
int DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* descriptor);
// A new OpenGL context for the device's pixel format; null without a pixel format.
HGLRC wglCreateContext(HDC dc);
// Makes the context current on the device; both null releases the current one.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
// Releases (if current) and destroys the context.
BOOL wglDeleteContext(HGLRC context);
// The context made current last through wglMakeCurrent, null when none.
HGLRC wglGetCurrentContext();
// Shows the back buffer of a double-buffered window.
BOOL SwapBuffers(HDC dc);

// --- display modes ------------------------------------------------------------

struct DEVMODEA {
  BYTE dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  POINT dmPosition;  // the display variant of the printer/display union
  DWORD dmDisplayOrientation;
  DWORD dmDisplayFixedOutput;
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
  int16_t dmCollate;
  BYTE dmFormName[32];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156, "the display mode record is 156 bytes");

const DWORD DM_BITSPERPEL = 0x00040000;
const DWORD DM_PELSWIDTH = 0x00080000;
const DWORD DM_PELSHEIGHT = 0x00100000;
const DWORD DM_DISPLAYFREQUENCY = 0x00400000;

const DWORD CDS_UPDATEREGISTRY = 0x00000001;
const DWORD CDS_TEST = 0x00000002;
const DWORD CDS_FULLSCREEN = 0x00000004;

const LONG DISP_CHANGE_SUCCESSFUL = 0;
const LONG DISP_CHANGE_FAILED = -1;
const LONG DISP_CHANGE_BADMODE = -2;
const LONG DISP_CHANGE_BADFLAGS = -4;
const LONG DISP_CHANGE_BADPARAM = -5;

// Switches the screen to the mode's marked fields (a marked 0 keeps the current value); a null
// mode returns to the size the program started with. See the file comment for what X allows.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);

// --- message boxes --------------------------------------------------------------

const UINT MB_OK = 0x00000000;
const UINT MB_ICONWARNING = 0x00000030;
const int IDOK = 1;

// Writes "CAPTION: text" and a line end to stderr (caption "Error" when null); returns IDOK.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// --- last error -------------------------------------------------------------------

const DWORD ERROR_SUCCESS = 0;
const DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
const DWORD ERROR_NOT_READY = 21;
const DWORD ERROR_GEN_FAILURE = 31;
const DWORD ERROR_INVALID_PARAMETER = 87;
const DWORD ERROR_INSUFFICIENT_BUFFER = 122;
const DWORD ERROR_MOD_NOT_FOUND = 126;
const DWORD ERROR_MR_MID_NOT_FOUND = 317;
const DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
const DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
const DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
const DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
const DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
const DWORD ERROR_INVALID_INDEX = 1413;
const DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
const DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;

// The error code the last failing call of this thread left.
DWORD GetLastError();
void SetLastError(DWORD code);

const DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
const DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
const DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
const WORD LANG_NEUTRAL = 0x00;
const WORD SUBLANG_DEFAULT = 0x01;
inline DWORD MAKELANGID(WORD primary, WORD sub) {
  return static_cast<DWORD>((sub << 10) | primary);
}

// The system text of messageId (ending in CR LF) into buffer (at most size bytes with the final
// zero), or, with FORMAT_MESSAGE_ALLOCATE_BUFFER, into a new block whose address is written to
// *(char**)buffer and released with LocalFree. Returns the text's length, 0 on failure
// (ERROR_MR_MID_NOT_FOUND, ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER). Only
// FORMAT_MESSAGE_FROM_SYSTEM texts exist; inserts are never expanded.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     char* buffer, DWORD size, void* arguments);
// Releases a block from FormatMessageA; returns null.
void* LocalFree(void* block);

// --- messages ---------------------------------------------------------------------

const UINT WM_SIZE = 0x0005;
const UINT WM_CLOSE = 0x0010;
const UINT WM_MOUSEMOVE = 0x0200;
const UINT WM_LBUTTONDOWN = 0x0201;
const UINT WM_LBUTTONUP = 0x0202;
const UINT WM_RBUTTONDOWN = 0x0204;
const UINT WM_RBUTTONUP = 0x0205;
const UINT WM_MBUTTONDOWN = 0x0207;
const UINT WM_MBUTTONUP = 0x0208;
const UINT WM_MOUSEWHEEL = 0x020A;
const UINT WM_USER = 0x0400;

const WPARAM SIZE_RESTORED = 0;
const WPARAM MK_LBUTTON = 0x0001;
const WPARAM MK_RBUTTON = 0x0002;
const WPARAM MK_SHIFT = 0x0004;
const WPARAM MK_CONTROL = 0x0008;
const WPARAM MK_MBUTTON = 0x0010;
const int WHEEL_DELTA = 120;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

const UINT PM_NOREMOVE = 0x0000;
const UINT PM_REMOVE = 0x0001;

// Default handling: WM_CLOSE destroys the window; every message gives 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the waiting X events in, then gives the first message for window (any window when null)
// within first..last (all when both 0); PM_REMOVE takes it off the queue. FALSE when none waits.
BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT removeFlags);
// Calls the window procedure of the message's window and returns its result (0 for no window).
LRESULT DispatchMessageA(const MSG* message);
// Dispatches every waiting message; returns how many were dispatched.
int pumpNativeMessages();
