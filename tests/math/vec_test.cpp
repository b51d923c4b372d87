// Vec3, Vec2 and the plane predicates: arithmetic, normalising (zero, tiny and
// huge vectors), text form, orientation and segment crossing with the
// touching, collinear and NaN cases.
#include "math/vec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

void expectVec3(const Vec3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST(Vec3Test, ArraysArePackedFloatTriples) {
  Vec3 points[2] = {Vec3(1, 2, 3), Vec3(4, 5, 6)};
  float floats[6];
  std::memcpy(floats, points, sizeof points);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(floats[i], float(i + 1));
  expectVec3(Vec3(), 0, 0, 0);
}

TEST(Vec3Test, ArithmeticLeavesOperandsUnchanged) {
  const Vec3 a(1, 2, 3);
  const Vec3 b(0.5f, -4, 10);
  expectVec3(a.add(b), 1.5f, -2, 13);
  expectVec3(a.subtract(b), 0.5f, 6, -7);
  expectVec3(a.scale(-2), -2, -4, -6);
  EXPECT_FLOAT_EQ(a.dot(b), 0.5f - 8 + 30);
  EXPECT_FLOAT_EQ(a.dot(a), 14);
  expectVec3(a, 1, 2, 3);
  expectVec3(b, 0.5f, -4, 10);
}

TEST(Vec3Test, CrossFollowsTheRightHandRule) {
  const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  expectVec3(x.cross(y), 0, 0, 1);
  expectVec3(y.cross(z), 1, 0, 0);
  expectVec3(z.cross(x), 0, 1, 0);
  expectVec3(y.cross(x), 0, 0, -1);
  expectVec3(Vec3(2, 4, 6).cross(Vec3(1, 2, 3)), 0, 0, 0);
  // The cross product is perpendicular to both operands.
  const Vec3 a(1, 2, 3), b(-4, 0.5f, 2);
  EXPECT_NEAR(a.cross(b).dot(a), 0, 1e-5);
  EXPECT_NEAR(a.cross(b).dot(b), 0, 1e-5);
}

struct NormalizeCase {
  Vec3 in;
  Vec3 expected;
};

TEST(Vec3Test, NormalizeTable) {
  const NormalizeCase cases[] = {
      {Vec3(0, 0, 0), Vec3(0, 0, 0)},        // zero stays zero
      {Vec3(3, 4, 0), Vec3(0.6f, 0.8f, 0)},  // the 3-4-5 triangle
      {Vec3(0, 0, -2), Vec3(0, 0, -1)},      // direction kept
      {Vec3(1, 1, 1), Vec3(0.57735026f, 0.57735026f, 0.57735026f)},
      {Vec3(3e20f, 0, 4e20f), Vec3(0.6f, 0, 0.8f)},    // squares beyond float range
      {Vec3(3e-25f, 4e-25f, 0), Vec3(0.6f, 0.8f, 0)},  // squares below float range
  };
  for (const NormalizeCase& c : cases) {
    Vec3 v = c.in;
    v.normalize();
    SCOPED_TRACE(c.in.toText());
    expectVec3(v, c.expected.x, c.expected.y, c.expected.z);
  }
}

TEST(Vec3Test, ToTextUsesTwoDecimalsWithCRounding) {
  EXPECT_EQ(Vec3(1, -2.5f, 0).toText(), "x=1.00 y=-2.50 z=0.00");
  // 0.125 is exact, so "%.2f" rounds half to even; -0 keeps its sign.
  EXPECT_EQ(Vec3(0.125f, 0, -0.0f).toText(), "x=0.12 y=0.00 z=-0.00");
  // 0.005f is just below 0.005; small negatives print as "-0.00".
  EXPECT_EQ(Vec3(1234.567f, -0.004f, 0.005f).toText(), "x=1234.57 y=-0.00 z=0.00");
}

TEST(Vec2Test, ArithmeticLengthAndNormalize) {
  const Vec2 a(3, 4);
  const Vec2 b(-1, 0.5f);
  const Vec2 sum = a.add(b), difference = a.subtract(b), scaled = a.scale(0.5f);
  EXPECT_FLOAT_EQ(sum.x, 2);
  EXPECT_FLOAT_EQ(sum.y, 4.5f);
  EXPECT_FLOAT_EQ(difference.x, 4);
  EXPECT_FLOAT_EQ(difference.y, 3.5f);
  EXPECT_FLOAT_EQ(scaled.x, 1.5f);
  EXPECT_FLOAT_EQ(scaled.y, 2);
  EXPECT_FLOAT_EQ(a.dot(b), -1);
  EXPECT_FLOAT_EQ(a.length(), 5);
  EXPECT_FLOAT_EQ(Vec2(3e30f, 4e30f).length(), 5e30f);

  Vec2 unit = a;
  unit.normalize();
  EXPECT_FLOAT_EQ(unit.x, 0.6f);
  EXPECT_FLOAT_EQ(unit.y, 0.8f);
  Vec2 zero(0, 0);
  zero.normalize();
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
}

struct OrientationCase {
  const char* name;
  float cx, cy;
  bool expected;
};

TEST(PlaneTest, IsCounterClockwiseTable) {
  // A = (0, 0), B = (1, 0).
  const OrientationCase cases[] = {
      {"left of AB", 0, 1, true}, {"right of AB", 0, -1, false}, {"collinear beyond B", 2, 0, true},
      {"on A", 0, 0, true},       {"NaN x", kNaN, 1, false},     {"NaN y", 0, kNaN, false},
  };
  for (const OrientationCase& c : cases) {
    EXPECT_EQ(isCounterClockwise(0, 0, 1, 0, c.cx, c.cy), c.expected) << c.name;
  }
  EXPECT_TRUE(isCounterClockwise(0, 0, 0, 0, 0, 0)) << "all on one point";
}

struct CrossCase {
  const char* name;
  float cx, cy, dx, dy;
  bool expected;
};

TEST(PlaneTest, SegmentsCrossTable) {
  // A = (0, 0), B = (1, 0).
  const CrossCase cases[] = {
      {"crossing", 0.5f, -1, 0.5f, 1, true},
      {"crossing, C and D exchanged", 0.5f, 1, 0.5f, -1, true},
      {"crossing slanted", 0.2f, -3, 0.9f, 2, true},
      {"CD beside AB", 2, -1, 2, 1, false},
      {"CD above AB", 0.5f, 1, 0.6f, 2, false},
      {"touching at B", 1, 0, 2, 1, false},
      {"disjoint on one line", 2, 0, 3, 0, true},
      {"overlapping on one line", 0.5f, 0, 3, 0, true},
      // NaN turns count as negative: with every turn negative the answer is yes,
      // with the other orientation the turns disagree.
      {"NaN in C, turns all negative", kNaN, -1, 0.5f, 1, true},
      {"NaN in C, turns mixed", kNaN, 1, 0.5f, -1, false},
  };
  for (const CrossCase& c : cases) {
    EXPECT_EQ(segmentsCross(0, 0, 1, 0, c.cx, c.cy, c.dx, c.dy), c.expected) << c.name;
  }
}

}  // namespace
