// Small float vectors and two plane predicates.
//
// Vec3 holds exactly three floats (12 bytes, standard layout), so an array of
// Vec3 can be handed to OpenGL as packed float triples. Vec2 is its plane
// counterpart. Components are 32-bit floats; intermediate sums and products
// are carried in double and rounded once when stored. No state, no
// allocation. Limit: a Vec3 longer than the float range (about 3.4e38)
// normalises to zero.
//
// Example:
//
//     Vec3 a(1, 0, 0), b(0, 1, 0);
//     Vec3 up = a.cross(b);           // (0, 0, 1)
//     float along = a.add(b).dot(up); // 0
//
// Failures: none.
// Depends on: util/text_tools.h for toText.
#pragma once

#include <string>
#include <type_traits>

struct Vec3 {
  float x;
  float y;
  float z;

  // The zero vector.
  Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
  // The vector (x, y, z).
  Vec3(float x, float y, float z) : x(x), y(y), z(z) {}

  // Component-wise sum; both operands are left unchanged.
  Vec3 add(const Vec3& other) const;
  // Component-wise difference this - other.
  Vec3 subtract(const Vec3& other) const;
  // Every component multiplied by k.
  Vec3 scale(float k) const;
  // Right-handed cross product this x other.
  Vec3 cross(const Vec3& other) const;
  // Scalar product.
  float dot(Vec3 other) const;
  // Scales to length 1 in place (length through exp and log); the zero vector is left as it is.
  void normalize();
  // "x=1.00 y=-2.50 z=0.00": each component through textTools.formatFloat2.
  std::string toText() const;
};

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 must be three packed floats");
static_assert(std::is_standard_layout<Vec3>::value, "Vec3 must be standard layout");
static_assert(std::is_trivially_copyable<Vec3>::value, "Vec3 must copy as plain bytes");

struct Vec2 {
  float x;
  float y;

  // The vector (x, y).
  Vec2(float x, float y) : x(x), y(y) {}

  // Component-wise sum.
  Vec2 add(const Vec2& other) const;
  // Component-wise difference this - other.
  Vec2 subtract(const Vec2& other) const;
  // Both components multiplied by k.
  Vec2 scale(float k) const;
  // Scalar product.
  float dot(Vec2 other) const;
  // Euclidean length, rounded to a float.
  float length() const;
  // Scales to length 1 in place; a vector of length 0 is left as it is.
  void normalize();
};

// True when C lies left of the directed line A->B or on it (y up); false if a NaN is involved.
bool isCounterClockwise(float ax, float ay, float bx, float by, float cx, float cy);

// True when the quadrilateral A-D-B-C turns the same way at all four corners, i.e. when
// segments AB and CD cross. Collinear points count as crossing; a NaN turn counts as negative.
bool segmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy);
