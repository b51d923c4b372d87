// Picking geometry that needs no GL state: the ray-triangle test (hits, misses,
// the parallel limit, hits behind the origin and on edges), the quad test on
// its second triangle and the orthogonal projection onto a plane.
#include "scene3d/picking.h"

#include <gtest/gtest.h>

namespace {

// The triangle (-1,-1,0), (1,-1,0), (0,1,0) in the z = 0 plane.
const Vec3 kA(-1, -1, 0), kB(1, -1, 0), kC(0, 1, 0);

struct RayCase {
  const char* name;
  Vec3 origin;
  Vec3 direction;
  bool hit;
};

TEST(PickingTest, HitsTriangleTable) {
  const RayCase cases[] = {
      {"straight down z", Vec3(0, 0, -5), Vec3(0, 0, 1), true},
      {"shifted by 2 in x", Vec3(2, 0, -5), Vec3(0, 0, 1), false},
      {"oblique through inside", Vec3(-3, 0, -3), Vec3(3, -0.5f, 3), true},
      {"behind the origin", Vec3(0, 0, 5), Vec3(0, 0, 1), true},
      {"long direction", Vec3(0, 0, -5), Vec3(0, 0, 1000), true},
      {"reversed direction", Vec3(0, 0, -5), Vec3(0, 0, -1), true},
      {"parallel to the plane", Vec3(0, 0, -1), Vec3(1, 0, 0), false},
      {"in the plane", Vec3(-5, 0, 0), Vec3(1, 0, 0), false},
      // det = -4 * dz here: 2e-6 gives -8e-6, inside the parallel limit; 1e-5 gives -4e-5.
      {"det inside the limit", Vec3(0, 0, -1), Vec3(0, 0, 2e-6f), false},
      {"det just outside", Vec3(0, 0, -1), Vec3(0, 0, 1e-5f), true},
      {"through vertex a (u = w = 0)", Vec3(-1, -1, -1), Vec3(0, 0, 1), true},
      {"on edge ab (w = 0)", Vec3(0, -1, -1), Vec3(0, 0, 1), true},
      {"on edge bc (u + w = 1)", Vec3(0.5f, 0, -1), Vec3(0, 0, 1), true},
      {"just past edge bc", Vec3(0.51f, 0, -1), Vec3(0, 0, 1), false},
      {"just below edge ab", Vec3(0, -1.01f, -1), Vec3(0, 0, 1), false},
      {"beyond vertex c", Vec3(0, 1.01f, -1), Vec3(0, 0, 1), false},
  };
  for (const RayCase& k : cases) {
    EXPECT_EQ(PickRay::hitsTriangle(k.origin, k.direction, kA, kB, kC), k.hit) << k.name;
    // Winding does not matter: the test has no back-face cull.
    EXPECT_EQ(PickRay::hitsTriangle(k.origin, k.direction, kA, kC, kB), k.hit) << k.name;
  }
}

TEST(PickingTest, HitsQuadTriesBothTriangles) {
  // Unit square a(0,0) b(1,0) c(1,1) d(0,1) at z = 0: (a, b, c) is the lower right half.
  const Vec3 a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
  PickRay ray;
  ray.direction = Vec3(0, 0, 1);
  const struct {
    float x, y;
    bool hit;
  } cases[] = {{0.8f, 0.2f, true}, {0.2f, 0.8f, true}, {1.2f, 0.5f, false}, {0.5f, -0.1f, false}};
  for (const auto& k : cases) {
    ray.origin = Vec3(k.x, k.y, -1);
    EXPECT_EQ(ray.hitsQuad(a, b, c, d), k.hit) << k.x << "," << k.y;
  }
  // The second point lies in (a, c, d) only.
  EXPECT_FALSE(PickRay::hitsTriangle(Vec3(0.2f, 0.8f, -1), ray.direction, a, b, c));
}

TEST(PickingTest, ProjectOntoPlaneDropsTheNormalComponent) {
  float out[3];
  projectOntoPlane(Vec3(3, 4, 5), Vec3(1, 1, 1), PlaneAxes{Vec3(1, 0, 0), Vec3(0, 0, 1)}, out);
  EXPECT_FLOAT_EQ(out[0], 3);
  EXPECT_FLOAT_EQ(out[1], 1);
  EXPECT_FLOAT_EQ(out[2], 5);
  // A tilted plane through the origin: u = (1, 1, 0)/sqrt 2, v = z.
  const float r = 0.70710678f;
  projectOntoPlane(Vec3(2, 0, 7), Vec3(0, 0, 0), PlaneAxes{Vec3(r, r, 0), Vec3(0, 0, 1)}, out);
  EXPECT_NEAR(out[0], 1, 1e-6);
  EXPECT_NEAR(out[1], 1, 1e-6);
  EXPECT_NEAR(out[2], 7, 1e-6);
}

}  // namespace
