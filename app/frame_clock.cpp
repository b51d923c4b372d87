#include "app/frame_clock.h"

#include "platform/performance_counter.h"

FrameClock frameClock;
float nowMs;

void FrameClock::init() {
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&startCount);
  fps = 30;
  nowMs = 0;
  dt = 0.03f;
  lastFpsMs = 0;
  frames = 0;
}

float FrameClock::elapsedMs() {
  int64_t count;
  QueryPerformanceCounter(&count);
  return static_cast<float>((count - startCount) * 1000 / frequency);
}

void FrameClock::tick() {
  prevFrameMs = nowMs;
  nowMs = elapsedMs();
  frames += 1;
  float t = elapsedMs();
  if (t - lastFpsMs >= 1000) {
    fps = frames / ((nowMs - lastFpsMs) / 1000);
    lastFpsMs = elapsedMs();
    frames = 0;
  }
  dt = (nowMs - prevFrameMs) / 1000;
  if (dt <= 0) {
    dt = 0.01f;
  } else if (dt >= 0.1f) {
    dt = 0.1f;
  }
}
