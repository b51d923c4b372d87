// Frame clock: once per frame, the frame's time in whole milliseconds (nowMs),
// the clamped frame time in seconds (dt) and, about once a second, the frame rate.
#pragma once

#include <cstdint>

struct FrameClock {
  float fps;           // frames per second over the last window of >= 1000 ms
  float dt;            // last frame's duration in seconds, clamped to (0, 0.1]
  float lastFpsMs;     // time of the last fps update, ms since init
  int32_t frames;      // ticks since the last fps update
  float prevFrameMs;   // nowMs of the previous tick
  int64_t frequency;   // counter frequency, counts per second
  int64_t startCount;  // counter value at init

  // Reads the counter's frequency and start; fps 30, dt 0.03, nowMs 0.
  void init();
  // Whole milliseconds since init, as a float.
  float elapsedMs();
  // Once per frame: advances nowMs and dt, and refreshes fps once a second.
  void tick();
};

extern FrameClock frameClock;
// Time of the current frame's tick in whole milliseconds since init; 0 before.
extern float nowMs;
