// Desktop size in the shape the platform offers it: GetSystemMetrics with the
// screen-width and screen-height indices, read from the X server named by
// DISPLAY. Safe to call before main.
//
// Every call goes through the platform's one X connection (the native window
// layer's, platform/x11_connection.cpp), opened on the first call and kept for
// the rest of the process: closing it would leave a server whose only client we
// are without clients, and such a server resets and refuses the connection the
// window makes next. A connection refused while the server is resetting for
// another client that just left is tried again for a short while.
//
// Failures: none; 0 when there is no X server.
// Depends on: Xlib (the platform's X connection, platform/x11_connection.cpp).
#pragma once

enum SystemMetric { SM_CXSCREEN = 0, SM_CYSCREEN = 1 };

int GetSystemMetrics(int metric);
