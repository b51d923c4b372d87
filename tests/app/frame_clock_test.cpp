// Frame clock against an injected counter, so every dt and fps case is exact.
#include "app/frame_clock.h"

#include <gtest/gtest.h>

#include "platform/performance_counter_testing.h"

namespace {

int64_t fakeCount = 0;
int64_t readFakeCount() { return fakeCount; }

// Counter frequency is 1e9 counts per second: one millisecond is 1e6 counts.
void setMs(double ms) { fakeCount = static_cast<int64_t>(ms * 1e6); }

class FrameClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setPerformanceCounterSource(readFakeCount);
    setMs(0);
    frameClock.init();
  }
  void TearDown() override { setPerformanceCounterSource(nullptr); }
  void tickAt(double ms) {
    setMs(ms);
    frameClock.tick();
  }
};

TEST_F(FrameClockTest, InitSetsStartValues) {
  EXPECT_EQ(frameClock.fps, 30.0f);
  EXPECT_EQ(frameClock.dt, 0.03f);
  EXPECT_EQ(frameClock.lastFpsMs, 0.0f);
  EXPECT_EQ(frameClock.frames, 0);
  EXPECT_EQ(nowMs, 0.0f);
  EXPECT_EQ(frameClock.frequency, 1000000000);
}

TEST_F(FrameClockTest, ElapsedIsWholeMillisecondsTruncated) {
  setMs(1.9999);
  EXPECT_EQ(frameClock.elapsedMs(), 1.0f);
  setMs(12345.7);
  EXPECT_EQ(frameClock.elapsedMs(), 12345.0f);
}

TEST_F(FrameClockTest, DtIsClampedOnlyAtZeroAndAboveTenthOfSecond) {
  struct Case {
    double previousMs, nowMsValue;
    float dt;
  } cases[] = {
      {100, 100, 0.01f},                        // no time counted: 0 becomes 0.01
      {100, 100.7, 0.0007f},                    // within one millisecond: its real length
      {100, 105, 0.005f},                       // a short frame is not raised to 0.01
      {100, 130, 0.03f},     {100, 200, 0.1f},  // exactly 0.1 stays 0.1
      {100, 350, 0.1f},                         // a 250 ms stall counts as 0.1
  };
  for (const Case& c : cases) {
    tickAt(c.previousMs);
    tickAt(c.nowMsValue);
    EXPECT_FLOAT_EQ(frameClock.dt, c.dt) << c.previousMs << " -> " << c.nowMsValue;
    EXPECT_EQ(frameClock.prevFrameMs, static_cast<float>(static_cast<int64_t>(c.previousMs)));
  }
}

// Frames of a steady rate for `seconds`, starting `offsetHours` into the run: the
// sum of their dt against the time that really passed.
double summedDt(double fps, double offsetHours, double seconds) {
  const double frameMs = 1000.0 / fps;
  double ms = offsetHours * 3600e3;
  setMs(ms);
  frameClock.tick();  // the jump to the offset itself is a stall: not counted
  double sum = 0;
  const int frames = static_cast<int>(seconds * fps);
  for (int i = 1; i <= frames; ++i) {
    setMs(offsetHours * 3600e3 + i * frameMs);
    frameClock.tick();
    sum += frameClock.dt;
  }
  return sum / (frames * frameMs / 1000);
}

TEST_F(FrameClockTest, SummedDtFollowsRealTimeAtAnyRateAndAfterHours) {
  struct Case {
    double fps, offsetHours;
  } cases[] = {
      {60, 0}, {1000, 0}, {1250, 0}, {4000, 0}, {300, 9}, {60, 10}, {1000, 10}, {4000, 10},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_NEAR(summedDt(c.fps, c.offsetHours, 5), 1.0, 0.01)
        << c.fps << " fps, " << c.offsetHours << " h into the run";
  }
}

TEST_F(FrameClockTest, NowMsStaysWholeMillisecondsLateInARun) {
  const double tenHoursMs = 10 * 3600e3;
  tickAt(tenHoursMs + 0.75);
  EXPECT_EQ(nowMs, static_cast<float>(tenHoursMs));
  EXPECT_EQ(nowMs, static_cast<float>(static_cast<int64_t>(nowMs)));
  tickAt(tenHoursMs + 250);  // a stall late in the run is still clamped
  EXPECT_FLOAT_EQ(frameClock.dt, 0.1f);
}

TEST_F(FrameClockTest, FirstTickAfterLongLoadIsClamped) {
  tickAt(4000);
  EXPECT_EQ(nowMs, 4000.0f);
  EXPECT_FLOAT_EQ(frameClock.dt, 0.1f);
}

TEST_F(FrameClockTest, FpsKeepsItsValueUntilASecondHasPassed) {
  for (int ms = 100; ms < 1000; ms += 100) {
    tickAt(ms);
    EXPECT_EQ(frameClock.fps, 30.0f) << ms;
  }
  tickAt(1000);  // tenth tick, 1000 ms after the last update
  EXPECT_FLOAT_EQ(frameClock.fps, 10.0f);
  EXPECT_EQ(frameClock.frames, 0);
  EXPECT_EQ(frameClock.lastFpsMs, 1000.0f);
  // Next window: 3 ticks over 1250 ms gives 2.4 frames per second.
  tickAt(1500);
  tickAt(1999);
  EXPECT_FLOAT_EQ(frameClock.fps, 10.0f);
  tickAt(2250);
  EXPECT_FLOAT_EQ(frameClock.fps, 3 / 1.25f);
}

}  // namespace
