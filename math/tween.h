// Tween: a float that eases from one value to another over a duration,
// measured against a clock that somebody else advances (the transforms point
// it at nowMs, so their durations are in milliseconds). The value is never
// stored while it moves; value() recomputes it from the clock on every read.
// The clock is not owned; a null clock reads as 0. No allocation.
//
// Failures: none.
// Depends on: nothing but the C++ library.
#pragma once

#include <cstdint>

struct Tween {
  float from;         // value at the start of the current move
  float to;           // value at the end of the current move (the target)
  float start;        // clock reading when the current move began
  float duration;     // length of a move in clock units; <= 0 makes every move instant
  int32_t mode;       // 1 there-and-back, 2 sine ease in and out, anything else linear
  float* clock;       // time source read on every evaluation; not owned
  int32_t userValue;  // kept for the user; no tween operation reads it

  // At rest at initial (from = to = initial); start is the clock's current reading.
  Tween(float initial, float duration, int mode, float* clock, int userValue);

  // Ends any move: the value is v from now on, whatever the clock says.
  void set(float v);
  // The current value on the easing curve of mode, from the clock.
  float value() const;
  // Begins a move from the current value towards v, starting at the clock's current reading.
  void retarget(float v);

 private:
  float clockReading() const;
};
