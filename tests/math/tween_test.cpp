// Tween: field layout, the three easing curves at t = 0, 0.25, 0.5, 1 and
// outside [0, 1], instant moves, retarget and set during a move, null clock.
#include "math/tween.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Each pair is compared with a strict less-than, so swapping any two neighbouring fields stops the
// build before a test runs.
static_assert(offsetof(Tween, from) < offsetof(Tween, to) &&
                  offsetof(Tween, to) < offsetof(Tween, start) &&
                  offsetof(Tween, start) < offsetof(Tween, duration) &&
                  offsetof(Tween, duration) < offsetof(Tween, mode) &&
                  offsetof(Tween, mode) < offsetof(Tween, clock) &&
                  offsetof(Tween, clock) < offsetof(Tween, userValue),
              "Tween keeps its seven fields in order");

// A tween started at clock 2000 moving from 0 to 10 over 1000 clock units.
class TweenTest : public ::testing::Test {
 protected:
  // The tweens hold a pointer to this member, so writing it moves time for each of them at once.
  float clock = 2000;
  // The clock is reset before construction because the tween takes its start from it. The returned
  // tween still points at the fixture's clock.
  Tween make(int mode) {
    clock = 2000;
    Tween tween(0, 1000, mode, &clock, 0);
    tween.retarget(10);
    return tween;
  }
  // Leaves the clock at the new time, which later steps build on: t = 0.5 leaves it at 2500.
  float at(const Tween& tween, float t) {
    clock = 2000 + 1000 * t;
    return tween.value();
  }
};

TEST_F(TweenTest, ConstructorRestsAtInitialValue) {
  Tween tween(4.5f, 250, 2, &clock, 77);
  EXPECT_EQ(tween.from, 4.5f);
  EXPECT_EQ(tween.to, 4.5f);
  EXPECT_EQ(tween.start, 2000);
  EXPECT_EQ(tween.duration, 250);
  EXPECT_EQ(tween.mode, 2);
  EXPECT_EQ(tween.clock, &clock);
  EXPECT_EQ(tween.userValue, 77);
  for (float now : {-1e6f, 0.0f, 2100.0f, 1e6f}) {
    clock = now;
    EXPECT_EQ(tween.value(), 4.5f) << now;
  }
}

struct CurveCase {
  int mode;
  float t;
  float expected;
};

TEST_F(TweenTest, CurvesTable) {
  // The mode 1 rows fit 10 * 4t(1 - t): at t = 0.25 that is 10 * 4 * 0.25 * 0.75 = 7.5.
  const CurveCase cases[] = {
      // linear (0, and any other mode)
      {0, -0.5f, 0},
      {0, 0, 0},
      {0, 0.25f, 2.5f},
      {0, 0.5f, 5},
      {0, 1, 10},
      {0, 3, 10},
      {5, 0.25f, 2.5f},
      {-1, 0.5f, 5},
      // there and back
      {1, -0.5f, 0},
      {1, 0, 0},
      {1, 0.25f, 7.5f},
      {1, 0.5f, 10},
      {1, 0.75f, 7.5f},
      {1, 1, 0},
      {1, 2, 0},
      // sine ease in and out: 10 * (1 - cos(pi t)) / 2
      {2, -0.5f, 0},
      {2, 0, 0},
      {2, 0.25f, 1.4644661f},
      {2, 0.5f, 5},
      {2, 0.75f, 8.535534f},
      {2, 1, 10},
      {2, 4, 10},
  };
  for (const CurveCase& c : cases) {
    const Tween tween = make(c.mode);
    // Near 10 neighbouring floats lie about 1e-6 apart, so this tolerance allows roughly two steps
    // of rounding.
    EXPECT_NEAR(at(tween, c.t), c.expected, 2e-6f) << "mode " << c.mode << " t " << c.t;
  }
  // The ends of every curve are exact.
  for (int mode : {0, 1, 2}) {
    const Tween tween = make(mode);
    EXPECT_EQ(at(tween, 0), 0) << mode;
    EXPECT_EQ(at(tween, 1), mode == 1 ? 0 : 10) << mode;
  }
}

TEST_F(TweenTest, NonPositiveDurationIsInstant) {
  for (float duration : {0.0f, -5.0f}) {
    Tween tween(1, duration, 0, &clock, 0);
    tween.retarget(8);
    EXPECT_EQ(tween.value(), 8) << duration;
    // Now the clock is before the start, where a timed move would still read 1.
    clock -= 100;
    EXPECT_EQ(tween.value(), 8) << duration;
  }
}

TEST_F(TweenTest, RetargetMidMoveContinuesFromCurrentValue) {
  // Mode 1 is left out because it ends back at its starting value, so the final check for 20 could
  // not hold.
  for (int mode : {0, 2}) {
    Tween tween = make(mode);
    const float before = at(tween, 0.5f);
    tween.retarget(20);
    EXPECT_EQ(tween.value(), before) << "no jump, mode " << mode;
    EXPECT_EQ(tween.from, before);
    EXPECT_EQ(tween.start, clock);
    EXPECT_EQ(tween.to, 20);
    clock += 1000;
    EXPECT_EQ(tween.value(), 20) << mode;
  }
  Tween linear = make(0);
  at(linear, 0.5f);
  linear.retarget(20);
  // Half of a full new duration from 5 to 20: 5 + 15 * 0.5 = 12.5.
  clock += 500;
  EXPECT_FLOAT_EQ(linear.value(), 12.5f);
}

TEST_F(TweenTest, SetEndsTheMoveAtOnce) {
  Tween tween = make(0);
  at(tween, 0.3f);
  tween.set(3);
  EXPECT_EQ(tween.value(), 3);
  // At 0.3 the old move also reads about 3, so the later reads are the telling ones: without set,
  // clock 2700 would give 7.
  clock += 400;
  EXPECT_EQ(tween.value(), 3);
  clock += 10000;
  EXPECT_EQ(tween.value(), 3);
  EXPECT_EQ(tween.duration, 1000);
}

TEST(TweenNullClockTest, ReadsAsZero) {
  Tween tween(2, 100, 0, nullptr, 0);
  EXPECT_EQ(tween.start, 0);
  EXPECT_EQ(tween.value(), 2);
  // With a duration of 100 and no elapsed time, the move stays at its first value.
  tween.retarget(6);
  EXPECT_EQ(tween.value(), 2);  // the clock never advances
}

}  // namespace
