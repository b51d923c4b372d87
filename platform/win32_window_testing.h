// Test access to the native window layer: the X connection and the X windows behind its
// handles, for tests that drive or inspect the X side directly.
// Failures: null or 0 where nothing stands behind what is asked; nothing here is fatal.
#pragma once

#include "platform/win32_window.h"

// The X connection the windows live on (an Xlib Display*), null until a window call or the
// desktop size opened it.
void* win32XDisplay();
// The X window id behind a window of ours, 0 for anything else.
unsigned long win32XWindow(HWND window);
