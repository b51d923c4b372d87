/*
 * Answers with the installed source's count when one is set, otherwise with the monotonic clock's
 * time folded into nanoseconds.
 */
#include "platform/performance_counter.h"

#include <time.h>

#include "platform/performance_counter_testing.h"

namespace {
CounterSource counterSource = nullptr;
const int64_t kCountsPerSecond = 1000000000;
}  // namespace

void setPerformanceCounterSource(CounterSource source) { counterSource = source; }

int QueryPerformanceFrequency(int64_t* frequency) {
  *frequency = kCountsPerSecond;
  return 1;
}

int QueryPerformanceCounter(int64_t* count) {
  if (counterSource != nullptr) {
    *count = counterSource();
    return 1;
  }
  timespec now;
  // Seconds are widened to 64 bits before scaling: 2 s and 5 ns give 2000000005.
  clock_gettime(CLOCK_MONOTONIC, &now);
  *count = static_cast<int64_t>(now.tv_sec) * kCountsPerSecond + now.tv_nsec;
  return 1;
}
