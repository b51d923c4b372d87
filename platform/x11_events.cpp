// The message queue: X events turned into messages, the default window procedure, and the pump
// that dispatches messages to the window procedures.
#include <X11/Xlib.h>

#include "platform/win32_window.h"
#include "platform/x11_private.h"

using namespace x11windows;

namespace {

// Drains pending X events into a fixed queue of messages and hands those to the window procedures.
// PeekMessageA first takes what the X connection has, then searches the queue in arrival order;
// DispatchMessageA calls the procedure of the window's class; pumpNativeMessages repeats the two
// until nothing is left. A resize event also writes the new size into the window record at the
// moment it is taken.
const int kQueueCapacity = 512;
MSG queue[kQueueCapacity];
int queueLength = 0;

void enqueue(const MSG& message) {
  if (queueLength < kQueueCapacity) queue[queueLength++] = message;  // a full queue drops it
}

// Moves the later messages down one place, which keeps arrival order: taking index 1 out of 4
// leaves a length of 3. index must be below queueLength.
void removeQueued(int index) {
  for (int i = index + 1; i < queueLength; ++i) queue[i - 1] = queue[i];
  --queueLength;
}

PlatformWindow* windowOfX(Window xWindow) {
  for (PlatformWindow& record : windows) {
    if (record.used && record.xWindow == xWindow) return &record;
  }
  return nullptr;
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
  // The serial names the last request the server had handled when it sent the event. With
  // resizeSerial 120, an event of serial 118 tells of a size from before our latest resize and
  // would put the old size back.
  if (event.window != record.xWindow || event.serial < record.resizeSerial) return false;
  // A plain move stops here, and so does the echo of a SetWindowPos, which has already stored the
  // size and sent WM_SIZE itself.
  if (event.width == record.clientWidth && event.height == record.clientHeight) return false;
  FrameMargins frame = frameOf(record.style, record.exStyle, record.hasMenu);
  record.clientWidth = event.width;
  record.clientHeight = event.height;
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
  if (event.button == Button4 || event.button == Button5) {
    // X reports a wheel notch as a press and a release of button 4 or 5; counting both would
    // scroll twice.
    if (event.type != ButtonPress) return false;
    int delta = (event.button == Button4) ? WHEEL_DELTA : -WHEEL_DELTA;
    message.message = WM_MOUSEWHEEL;
    message.wParam = MAKEWPARAM(static_cast<int>(keyFlagsOf(event.state)), delta);
    message.lParam = MAKELPARAM(event.x_root, event.y_root);
    return true;
  }
  const MouseButton* button = mouseButtonOf(event.button);
  if (button == nullptr) return false;
  bool pressed = event.type == ButtonPress;
  message.message = pressed ? button->down : button->up;
  WPARAM flags = keyFlagsOf(event.state);  // the state before this event
  // The message carries the buttons as they are after the event. Pressing left while right is held
  // adds MK_LBUTTON to MK_RBUTTON; on releasing left, the state still has both and MK_LBUTTON is
  // taken off.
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
  // XNextEvent blocks when there is no event, so XPending is asked first.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    MSG message;
    if (messageOfEvent(event, message)) enqueue(message);
  }
}

bool matches(const MSG& message, HWND window, UINT first, UINT last) {
  if (window != nullptr && message.hwnd != window) return false;
  if (first == 0 && last == 0) return true;
  return message.message >= first && message.message <= last;
}

}  // namespace

namespace x11windows {

void forgetMessagesOf(HWND window) {
  // Runs from the end because removeQueued shifts later messages down; going upwards would skip
  // the one after each removal.
  for (int i = queueLength - 1; i >= 0; --i) {
    if (queue[i].hwnd == window) removeQueued(i);
  }
}

}  // namespace x11windows

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
  // A window procedure that wants to stay open must handle WM_CLOSE itself instead of passing it
  // on to here.
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT removeFlags) {
  if (message == nullptr) return fail(ERROR_INVALID_PARAMETER);
  takeXEvents();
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
  PlatformWindow* record = ownWindow(message->hwnd);
  if (record == nullptr) return 0;
  // classIndex stays valid while the window exists, since UnregisterClassA refuses a class that
  // still has windows.
  WNDPROC procedure = classes[record->classIndex].procedure;
  return procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

int pumpNativeMessages() {
  int dispatched = 0;
  MSG message;
  // Messages that arrive while a procedure runs are dispatched in the same call.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&message);
    ++dispatched;
  }
  return dispatched;
}
