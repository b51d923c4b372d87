// Desktop size in the shape the platform offers it: GetSystemMetrics with the
// screen-width and screen-height indices. Read from the X server named by
// DISPLAY; 0 when there is none. Safe to call before main.
#pragma once

enum SystemMetric { SM_CXSCREEN = 0, SM_CYSCREEN = 1 };

int GetSystemMetrics(int metric);
