// Frame clock: once per frame, the frame's time in whole milliseconds (nowMs),
// the clamped frame time in seconds (dt) and, about once a second, the frame rate.
// dt comes from the counter at its full resolution (64-bit counts, then double),
// so frames shorter than a millisecond keep their length and long runs do not
// drift; nowMs stays whole milliseconds in a float for its readers.
//
// Failures: none (the monotonic counter always answers).
// Depends on: platform/performance_counter.h.
#pragma once

#include <cstdint>

struct FrameClock {
  float fps;               // frames per second over the last window of >= 1000 ms
  float dt;                // last frame's duration in seconds, clamped to (0, 0.1]
  float lastFpsMs;         // time of the last fps update, ms since init
  int32_t frames;          // ticks since the last fps update
  float prevFrameMs;       // nowMs of the previous tick
  int64_t frequency;       // counter frequency, counts per second
  int64_t startCount;      // counter value at init
  int64_t prevFrameCount;  // counter value at the previous tick (startCount before the first)

  // Reads the counter's frequency and start; fps 30, dt 0.03, nowMs 0.
  void init();
  // Whole milliseconds since init, as a float.
  float elapsedMs();
  // Once per frame: advances nowMs and dt, and refreshes fps once a second. dt is
  // the counted time since the previous tick, 0.01 when none has passed and at
  // most 0.1 (a stall moves things by a tenth of a second).
  void tick();
};

extern FrameClock frameClock;
// Time of the current frame's tick in whole milliseconds since init; 0 before.
extern float nowMs;
