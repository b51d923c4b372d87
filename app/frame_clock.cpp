/*
 * Turns the platform's 64-bit performance counter into frame times: init fixes the zero point, and
 * each tick measures from the count the previous tick stored. init has to run first, because until
 * then the frequency is 0 and the integer division has no valid divisor.
 */
#include "app/frame_clock.h"

#include "platform/performance_counter.h"

FrameClock frameClock;
float nowMs;

void FrameClock::init() {
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&startCount);
  prevFrameCount = startCount;
  fps = 30;
  nowMs = 0;
  dt = 0.03f;
  lastFpsMs = 0;
  frames = 0;
}

namespace {

// Whole milliseconds from start to count, in 64-bit integers.
float wholeMsBetween(int64_t start, int64_t count, int64_t frequency) {
  // Multiplying before dividing loses only the fraction of a millisecond: 2500 counts at 1000000
  // per second give 2.
  return static_cast<float>((count - start) * 1000 / frequency);
}

}  // namespace

float FrameClock::elapsedMs() {
  int64_t count;
  QueryPerformanceCounter(&count);
  return wholeMsBetween(startCount, count, frequency);
}

void FrameClock::tick() {
  int64_t count;
  QueryPerformanceCounter(&count);
  prevFrameMs = nowMs;
  nowMs = wholeMsBetween(startCount, count, frequency);
  frames += 1;
  float t = elapsedMs();
  if (t - lastFpsMs >= 1000) {
    fps = frames / ((nowMs - lastFpsMs) / 1000);
    lastFpsMs = elapsedMs();
    frames = 0;
  }
  dt = static_cast<float>(static_cast<double>(count - prevFrameCount) /
                          static_cast<double>(frequency));
  prevFrameCount = count;
  if (dt <= 0) {
    dt = 0.01f;
  } else if (dt >= 0.1f) {
    dt = 0.1f;
  }
}
