#include "scene3d/ray_hits.h"

#include <cmath>
#include <utility>

namespace {

// The direction as a unit vector in double; false for the zero vector.
bool unitDirection(const Vec3& direction, double out[3]) {
  const double length =
      std::sqrt(double(direction.x) * direction.x + double(direction.y) * direction.y +
                double(direction.z) * direction.z);
  if (!(length > 0) || !std::isfinite(length)) return false;
  out[0] = direction.x / length;
  out[1] = direction.y / length;
  out[2] = direction.z / length;
  return true;
}

// The first of the two crossings near and far that is not behind the origin.
bool firstAhead(double near, double far, float& distance) {
  if (far < 0) return false;  // both behind
  distance = static_cast<float>(near >= 0 ? near : far);
  return true;
}

}  // namespace

bool rayHitsSphere(const Vec3& origin, const Vec3& direction, const Vec3& centre, float radius,
                   float& distance) {
  double unit[3];
  if (!unitDirection(direction, unit) || !(radius >= 0)) return false;
  // |origin + t * unit - centre|^2 = radius^2, t^2 + 2 b t + c = 0.
  const double offset[3] = {double(origin.x) - centre.x, double(origin.y) - centre.y,
                            double(origin.z) - centre.z};
  const double b = offset[0] * unit[0] + offset[1] * unit[1] + offset[2] * unit[2];
  const double c = offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2] -
                   double(radius) * radius;
  const double discriminant = b * b - c;
  if (discriminant < 0) return false;
  const double root = std::sqrt(discriminant);
  return firstAhead(-b - root, -b + root, distance);
}

bool rayHitsBox(const Vec3& origin, const Vec3& direction, const Vec3& lowest, const Vec3& highest,
                float& distance) {
  double unit[3];
  if (!unitDirection(direction, unit)) return false;
  const double start[3] = {origin.x, origin.y, origin.z};
  const double low[3] = {lowest.x, lowest.y, lowest.z};
  const double high[3] = {highest.x, highest.y, highest.z};
  // The slabs between each pair of faces: the ray is inside the box where it is
  // inside all three at once.
  double enter = -INFINITY;
  double leave = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    if (low[axis] > high[axis]) return false;
    if (unit[axis] == 0) {
      if (start[axis] < low[axis] || start[axis] > high[axis]) return false;
      continue;
    }
    double t0 = (low[axis] - start[axis]) / unit[axis];
    double t1 = (high[axis] - start[axis]) / unit[axis];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) enter = t0;
    if (t1 < leave) leave = t1;
    if (enter > leave) return false;
  }
  return firstAhead(enter, leave, distance);
}
