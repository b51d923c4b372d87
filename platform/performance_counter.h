// High-resolution monotonic counter in the shape the frame clock expects:
// a 64-bit count and its frequency in counts per second (CLOCK_MONOTONIC, ns).
// Tests put a source of their own in place of the clock through
// platform/performance_counter_testing.h.
//
// Failures: none (both calls return 1).
// Depends on: POSIX (clock_gettime).
#pragma once

#include <cstdint>

int QueryPerformanceFrequency(int64_t* frequency);
int QueryPerformanceCounter(int64_t* count);
