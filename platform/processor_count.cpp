/*
 * Counts the bits set in the calling thread's affinity mask.
 */
#include "platform/processor_count.h"

#include <sched.h>

int usableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}
