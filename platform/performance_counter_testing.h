// Seam of the performance counter for tests: a counter source in place of the
// monotonic clock, so the frame clock can be driven count by count.
// Failures: nothing here fails or is fatal.
// Depends on: platform/performance_counter.h.
#pragma once

#include <cstdint>

#include "platform/performance_counter.h"

// When set, QueryPerformanceCounter reports source() instead of the
// real clock (the frequency stays 1e9 counts per second). nullptr restores it.
using CounterSource = int64_t (*)();
void setPerformanceCounterSource(CounterSource source);
