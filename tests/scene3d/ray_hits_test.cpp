// Rays against spheres and boxes: the distance of the first crossing in front
// of the origin, nothing behind the eye, leaving from inside, grazing, and the
// rays that can hit nothing.
#include "scene3d/ray_hits.h"

#include <gtest/gtest.h>

namespace {

struct RayCase {
  const char* what;
  Vec3 origin;
  Vec3 direction;
  bool hits;
  float distance;  // when hits
};

TEST(RayHits, SphereOfRadiusTwoAtTen) {
  const Vec3 centre(0, 0, -10);
  const RayCase cases[] = {
      {"straight ahead", {0, 0, 0}, {0, 0, -1}, true, 8},
      {"direction not normalised", {0, 0, 0}, {0, 0, -50}, true, 8},
      {"from the side", {-10, 0, -10}, {1, 0, 0}, true, 8},
      {"grazing", {2, 0, 0}, {0, 0, -1}, true, 10},
      {"just past it", {2.01f, 0, 0}, {0, 0, -1}, false, 0},
      {"behind the eye", {0, 0, 0}, {0, 0, 1}, false, 0},
      {"from inside", {0, 0, -10}, {0, 1, 0}, true, 2},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, false, 0},
  };
  for (const RayCase& c : cases) {
    float distance = -1;
    EXPECT_EQ(rayHitsSphere(c.origin, c.direction, centre, 2, distance), c.hits) << c.what;
    if (c.hits) {
      EXPECT_NEAR(distance, c.distance, 1e-4) << c.what;
    } else {
      EXPECT_EQ(distance, -1) << c.what << ": distance written without a hit";
    }
  }
  float distance = 0;
  EXPECT_FALSE(rayHitsSphere({0, 0, 0}, {0, 0, -1}, centre, -1, distance));
}

TEST(RayHits, BoxFromOneOneOneToThreeThreeThree) {
  const Vec3 lowest(1, 1, 1), highest(3, 3, 3);
  const RayCase cases[] = {
      {"along x", {-2, 2, 2}, {1, 0, 0}, true, 3},
      {"along -z", {2, 2, 10}, {0, 0, -4}, true, 7},
      {"diagonal to the corner", {0, 0, 0}, {1, 1, 1}, true, 1.7320508f},
      {"along an edge face", {0, 3, 2}, {1, 0, 0}, true, 1},
      {"parallel outside", {0, 3.5f, 2}, {1, 0, 0}, false, 0},
      {"missing by a corner", {0, 0, 0}, {1, 1, 4}, false, 0},
      {"behind the eye", {5, 2, 2}, {1, 0, 0}, false, 0},
      {"from inside", {2, 2, 2}, {0, -1, 0}, true, 1},
      {"zero direction", {2, 2, 2}, {0, 0, 0}, false, 0},
  };
  for (const RayCase& c : cases) {
    float distance = -1;
    EXPECT_EQ(rayHitsBox(c.origin, c.direction, lowest, highest, distance), c.hits) << c.what;
    if (c.hits) {
      EXPECT_NEAR(distance, c.distance, 1e-4) << c.what;
    }
  }
  float distance = 0;
  EXPECT_FALSE(rayHitsBox({-2, 2, 2}, {1, 0, 0}, highest, lowest, distance)) << "inside-out box";
}

}  // namespace
