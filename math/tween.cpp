// Tween evaluation: clamp the move's progress t to [0, 1] and ease it by mode.
// Curve arithmetic is carried in double and rounded once to float.
#include "math/tween.h"

#include <cmath>

namespace {
// The sine ease uses these decimal literals, not full-precision pi and pi/2.
constexpr double kHalfTurn = 3.14159265358979;
constexpr double kQuarterTurn = 1.57079632679489;
}  // namespace

Tween::Tween(float initial, float duration, int mode, float* clock, int userValue)
    : from(initial),
      to(initial),
      start(0.0f),
      duration(duration),
      mode(mode),
      clock(clock),
      userValue(userValue) {
  // Any finite start gives the same value while from equals to; take "now".
  start = clockReading();
}

float Tween::clockReading() const { return clock ? *clock : 0.0f; }

void Tween::set(float v) {
  from = v;
  to = v;
}

float Tween::value() const {
  if (duration <= 0.0f) return to;
  float t = (clockReading() - start) / duration;
  if (t < 0.0f) {
    t = 0.0f;
  } else if (t > 1.0f) {
    t = 1.0f;
  }
  const double span = double(to) - from;
  switch (mode) {
    case 1:  // there and back: reaches to at t = 0.5, back at from at t = 1
      return float(from + 4.0 * span * t * (1.0f - t));
    case 2: {  // sine ease in and out
      const double s = std::sin(t * kHalfTurn - kQuarterTurn);
      return float(from + span * (s + 1.0) * 0.5);
    }
    default:  // linear
      return float(double(to) * t + double(from) * (1.0f - t));
  }
}

void Tween::retarget(float v) {
  from = value();
  start = clockReading();
  to = v;
}
