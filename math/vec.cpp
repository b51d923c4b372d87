// Vec3 and Vec2 operations and the plane predicates. Arithmetic is carried in
// double and each stored component rounded to float, so squares of large
// components do not overflow and tiny vectors still normalise.
#include "math/vec.h"

#include <cmath>

#include "util/text_tools.h"

Vec3 Vec3::add(const Vec3& other) const { return Vec3(x + other.x, y + other.y, z + other.z); }

Vec3 Vec3::subtract(const Vec3& other) const { return Vec3(x - other.x, y - other.y, z - other.z); }

Vec3 Vec3::scale(float k) const { return Vec3(k * x, k * y, k * z); }

Vec3 Vec3::cross(const Vec3& other) const {
  const double cx = double(y) * other.z - double(z) * other.y;
  const double cy = double(z) * other.x - double(x) * other.z;
  const double cz = double(x) * other.y - double(y) * other.x;
  return Vec3(float(cx), float(cy), float(cz));
}

float Vec3::dot(Vec3 other) const {
  return float(double(x) * other.x + double(y) * other.y + double(z) * other.z);
}

void Vec3::normalize() {
  const double squared = double(x) * x + double(y) * y + double(z) * z;
  if (squared == 0.0) return;
  // The length goes through exp and log, not a square root.
  const float length = float(std::exp(0.5 * std::log(squared)));
  if (length == 0.0f) return;
  const double inverse = 1.0 / length;
  x = float(x * inverse);
  y = float(y * inverse);
  z = float(z * inverse);
}

std::string Vec3::toText() const {
  return "x=" + textTools.formatFloat2(x) + " y=" + textTools.formatFloat2(y) +
         " z=" + textTools.formatFloat2(z);
}

Vec2 Vec2::add(const Vec2& other) const { return Vec2(x + other.x, y + other.y); }

Vec2 Vec2::subtract(const Vec2& other) const { return Vec2(x - other.x, y - other.y); }

Vec2 Vec2::scale(float k) const { return Vec2(k * x, k * y); }

float Vec2::dot(Vec2 other) const { return float(double(x) * other.x + double(y) * other.y); }

float Vec2::length() const { return float(std::sqrt(double(x) * x + double(y) * y)); }

void Vec2::normalize() {
  const float len = length();
  if (len == 0.0f) return;
  const double inverse = 1.0 / len;
  x = float(x * inverse);
  y = float(y * inverse);
}

namespace {
// (Q - P) x (R - P): positive when R lies left of the directed line P->Q.
double turn(float px, float py, float qx, float qy, float rx, float ry) {
  return (double(qx) - px) * (double(ry) - py) - (double(qy) - py) * (double(rx) - px);
}
}  // namespace

bool isCounterClockwise(float ax, float ay, float bx, float by, float cx, float cy) {
  return turn(ax, ay, bx, by, cx, cy) >= 0.0;
}

bool segmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
  // Turns of the quadrilateral A -> D -> B -> C at each corner; NaN compares as negative.
  const bool turnA = turn(ax, ay, dx, dy, bx, by) >= 0.0;
  const bool turnD = turn(dx, dy, bx, by, cx, cy) >= 0.0;
  const bool turnB = turn(bx, by, cx, cy, ax, ay) >= 0.0;
  const bool turnC = turn(cx, cy, ax, ay, dx, dy) >= 0.0;
  return turnA == turnD && turnD == turnB && turnB == turnC;
}
