// Window classes (a fixed table, names compared case-insensitively), the stock icons and cursors
// with the X cursors behind them, and module handles.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <dlfcn.h>
#include <strings.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/win32_window.h"
#include "platform/x11_private.h"

using namespace x11windows;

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

const size_t kMaxClassName = 255;

ATOM nextAtom = 0xC000;  // where the platform's registered class atoms start

bool isAtomName(const char* name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

PlatformIcon stockIcons[] = {{kIdiApplication}, {kIdiWinLogo}};
PlatformCursor stockCursors[] = {{kIdcArrow, XC_left_ptr}, {kIdcCross, XC_crosshair}};
PlatformModule programModule;

int resourceNumber(const char* name) {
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

namespace x11windows {

WindowClass classes[kMaxClasses];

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

Cursor xCursorOf(HCURSOR cursor) {
  static Cursor made[sizeof stockCursors / sizeof stockCursors[0]];
  for (size_t i = 0; i < sizeof stockCursors / sizeof stockCursors[0]; ++i) {
    if (cursor != &stockCursors[i]) continue;
    if (made[i] == 0) made[i] = XCreateFontCursor(display, stockCursors[i].xShape);
    return made[i];
  }
  return None;  // the parent's cursor
}

}  // namespace x11windows

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  const char* name = windowClass->lpszClassName;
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

BOOL UnregisterClassA(const char* className, HINSTANCE /*instance*/) {
  int index = findClass(className);
  if (index < 0) return fail(ERROR_CLASS_DOES_NOT_EXIST);
  for (const PlatformWindow& record : windows) {
    if (record.used && record.classIndex == index) return fail(ERROR_CLASS_HAS_WINDOWS);
  }
  classes[index] = WindowClass{};
  return TRUE;
}

HICON LoadIconA(HINSTANCE instance, const char* name) {
  return stockResource(stockIcons, instance, name);
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
  return stockResource(stockCursors, instance, name);
}

HINSTANCE GetModuleHandleA(const char* moduleName) {
  if (moduleName == nullptr) return &programModule;
  void* handle = dlopen(moduleName, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) {
    fail(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // RTLD_NOLOAD still counted a reference; the module stays loaded
  return reinterpret_cast<HINSTANCE>(handle);
}
