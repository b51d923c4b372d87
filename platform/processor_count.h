// The processors the calling process may run on, as the system's affinity mask
// says (a process held to some processors counts only those).
//
// Failures: none; a mask that cannot be read counts as one processor.
// Depends on: the system's scheduler calls (sched_getaffinity).
#pragma once

// The number of processors this process may run on; 1 when it cannot be read.
int usableProcessorCount();
