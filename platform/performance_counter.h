// High-resolution monotonic counter in the shape the frame clock expects:
// a 64-bit count and its frequency in counts per second (CLOCK_MONOTONIC, ns).
#pragma once

#include <cstdint>

int QueryPerformanceFrequency(int64_t* frequency);
int QueryPerformanceCounter(int64_t* count);

// Test seam: when set, QueryPerformanceCounter reports source() instead of the
// real clock (the frequency stays 1e9 counts per second). nullptr restores it.
using CounterSource = int64_t (*)();
void setPerformanceCounterSource(CounterSource source);
