// Picking and unprojection in a real GL context: mouse rays through pixels
// (y down), the flip against the viewport height, a singular matrix, window
// points, the frustum corners under identity and perspective matrices, the
// grid search over triangle strips, the plane point under a window position,
// the screen axes, and the ray's line read back through GL feedback mode.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "scene3d/picking.h"
#include "tests/support/test_support.h"

namespace {

constexpr float kTol = 1e-4f;

void expectVecNear(const Vec3& actual, const Vec3& expected, float tolerance = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A 100 x 100 viewport at (0, 0) with identity model-view and projection.
class PickingGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureGlContext();
    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

  // Projection := 90-degree square perspective, near 1, far 10: the near plane spans
  // x, y in [-1, 1] at z = -1, the far plane [-10, 10] at z = -10.
  static void useWidePerspective() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
  }
};

TEST_F(PickingGlTest, CaptureFlipsRowsAgainstViewportHeight) {
  PickRay ray;
  EXPECT_EQ(ray.capture(0, 0), GL_TRUE);
  // Pixel (0, 0) from the top is window (0, 99): x = -1, y = 0.98.
  expectVecNear(ray.nearPoint, Vec3(-1, 0.98f, -1));
  expectVecNear(ray.farPoint, Vec3(-1, 0.98f, 1));
  EXPECT_EQ(ray.mouseX, 0);
  EXPECT_EQ(ray.mouseY, 0);
  ray.capture(75, 99);  // bottom row: window y 0
  expectVecNear(ray.nearPoint, Vec3(0.5f, -1, -1));
  EXPECT_EQ(ray.mouseX, 75);
  EXPECT_EQ(ray.mouseY, 99);
}

TEST_F(PickingGlTest, RowsBelowTheWindowUnprojectBelowIt) {
  // Row 150 of a 100-row viewport is window y -51, not a wrapped unsigned value.
  PickRay ray;
  ray.capture(50, 150);
  expectVecNear(ray.nearPoint, Vec3(0, -2.02f, -1));
  ray.fromMouse(50, 150);
  expectVecNear(ray.origin, Vec3(0, -2.02f, -1));
}

TEST_F(PickingGlTest, FromMouseGivesNearOriginAndUnnormalisedDirection) {
  useWidePerspective();
  PickRay ray;
  EXPECT_EQ(ray.fromMouse(75, 49), GL_TRUE);  // window (75, 50): x at half the half-width
  expectVecNear(ray.origin, Vec3(0.5f, 0, -1));
  expectVecNear(ray.direction, Vec3(4.5f, 0, -9), 1e-3f);
  // capture leaves origin and direction alone; fromMouse leaves the captured points alone.
  ray.capture(0, 0);
  expectVecNear(ray.origin, Vec3(0.5f, 0, -1));
  ray.fromMouse(50, 49);
  expectVecNear(ray.nearPoint, Vec3(-1, 0.98f, -1));
}

TEST_F(PickingGlTest, SingularMatricesAreReported) {
  glMatrixMode(GL_PROJECTION);
  const GLdouble zeros[16] = {};
  glLoadMatrixd(zeros);
  glMatrixMode(GL_MODELVIEW);
  PickRay ray;
  Vec3 out;
  EXPECT_EQ(ray.capture(10, 10), GL_FALSE);
  EXPECT_EQ(ray.fromMouse(10, 10), GL_FALSE);
  EXPECT_EQ(unprojectPoint(10, 10, 0.5f, out), GL_FALSE);
}

TEST_F(PickingGlTest, UnprojectPointUsesWindowYUpAndTheModelView) {
  Vec3 out;
  EXPECT_EQ(unprojectPoint(50, 50, 0.5f, out), GL_TRUE);
  expectVecNear(out, Vec3(0, 0, 0));
  unprojectPoint(100, 0, 1, out);
  expectVecNear(out, Vec3(1, -1, 1));
  // The world is drawn shifted by +5 in x, so window centre is world x = -5.
  glTranslatef(5, 0, 0);
  unprojectPoint(50, 50, 0.5f, out);
  expectVecNear(out, Vec3(-5, 0, 0));
}

TEST_F(PickingGlTest, UnprojectCentreHalvesAsIntegersAtDepthPointOne) {
  glViewport(0, 0, 101, 51);
  Vec3 out;
  unprojectCentre(out);
  // Window (50, 25, 0.1) of a 101 x 51 viewport.
  expectVecNear(out, Vec3(2 * 50 / 101.0f - 1, 2 * 25 / 51.0f - 1, -0.8f));
}

TEST_F(PickingGlTest, FrustumCornersOfIdentityAreTheUnitCube) {
  Vec3 corners[8];
  frustumCorners(corners);
  const Vec3 expected[8] = {Vec3(-1, -1, -1), Vec3(1, -1, -1), Vec3(1, 1, -1), Vec3(-1, 1, -1),
                            Vec3(-1, -1, 1),  Vec3(1, -1, 1),  Vec3(1, 1, 1),  Vec3(-1, 1, 1)};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    expectVecNear(corners[i], expected[i]);
  }
}

TEST_F(PickingGlTest, FrustumCornersOfPerspective) {
  useWidePerspective();
  Vec3 corners[8];
  frustumCorners(corners);
  const Vec3 expected[8] = {Vec3(-1, -1, -1),  Vec3(1, -1, -1),     Vec3(1, 1, -1),
                            Vec3(-1, 1, -1),   Vec3(-10, -10, -10), Vec3(10, -10, -10),
                            Vec3(10, 10, -10), Vec3(-10, 10, -10)};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    expectVecNear(corners[i], expected[i], 2e-3f);
  }
}

// Corners and centre are counted from the viewport's own origin, as screenAxes counts its
// points: under identity matrices every viewport, wherever it stands, spans the unit cube.
TEST_F(PickingGlTest, CornersAndCentreCountFromTheViewportsOrigin) {
  struct Case {
    GLint x, y, width, height;
    Vec3 centre;
  };
  const Case cases[] = {
      {0, 0, 100, 100, Vec3(0, 0, -0.8f)},
      {100, 100, 100, 100, Vec3(0, 0, -0.8f)},
      {200, 50, 300, 150, Vec3(0, 2 * 75 / 150.0f - 1, -0.8f)},
      {30, 40, 101, 51, Vec3(2 * 50 / 101.0f - 1, 2 * 25 / 51.0f - 1, -0.8f)},  // halved as ints
  };
  const Vec3 cube[8] = {Vec3(-1, -1, -1), Vec3(1, -1, -1), Vec3(1, 1, -1), Vec3(-1, 1, -1),
                        Vec3(-1, -1, 1),  Vec3(1, -1, 1),  Vec3(1, 1, 1),  Vec3(-1, 1, 1)};
  Transform eye(true, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE("viewport at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    glViewport(c.x, c.y, c.width, c.height);
    Vec3 corners[8];
    frustumCorners(corners);
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      expectVecNear(corners[i], cube[i]);
    }
    Vec3 farAndEye[5];
    farCornersAndEye(eye, farAndEye);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      expectVecNear(farAndEye[i], cube[4 + i]);
    }
    Vec3 centre;
    unprojectCentre(centre);
    expectVecNear(centre, c.centre);
  }
}

TEST_F(PickingGlTest, FarCornersAndEyeOfACamera) {
  nowMs = 0;
  Transform camera(true, 1);
  camera.x.set(1);
  camera.y.set(2);
  camera.z.retarget(-6);  // halfway at 500 ms: value -3
  nowMs = 500;
  useWidePerspective();
  Vec3 out[5];
  farCornersAndEye(camera, out);
  const Vec3 expected[4] = {Vec3(-10, -10, -10), Vec3(10, -10, -10), Vec3(10, 10, -10),
                            Vec3(-10, 10, -10)};
  for (int i = 0; i < 4; ++i) expectVecNear(out[i], expected[i], 2e-3f);
  expectVecNear(out[4], Vec3(-1, -2, 3));
}

// Two square layers over [-1, 1]^2 as a 2-column, 3-row grid: strip 1 (indices 0..3) on
// vertices 0..3, strip 2 (indices 4..7) on vertices 4..7. Strip triangle 0 of each covers
// the half x + y <= 0, triangle 1 the half x + y >= 0.
struct GridCase {
  const char* name;
  float firstZ, secondZ;  // depth of the layer of strip 1 and of strip 2
  unsigned int px, py;    // pixel, y down
  int expected;
};

TEST_F(PickingGlTest, PickGridFindsNearestHitTriangle) {
  const GridCase cases[] = {
      {"second strip nearer", 0.5f, -0.5f, 25, 75, 4},
      {"first strip nearer", -0.5f, 0.5f, 25, 75, 0},
      {"upper half triangle", -0.5f, 0.5f, 75, 25, 1},
      {"tie keeps the earlier", 0.2f, 0.2f, 25, 75, 0},
  };
  for (const GridCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<Vec3> vertices;
    for (float z : {k.firstZ, k.secondZ}) {
      for (const Vec3& corner : {Vec3(-1, -1, z), Vec3(-1, 1, z), Vec3(1, -1, z), Vec3(1, 1, z)})
        vertices.push_back(corner);
    }
    const int indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    PickRay ray;
    EXPECT_EQ(ray.pickGrid(k.px, k.py, vertices.data(), indices, 2, 3), k.expected);
    // pickGrid leaves the ray it cast in origin and direction.
    EXPECT_NEAR(ray.direction.z, 2, kTol);
  }
}

TEST_F(PickingGlTest, PickGridWithoutHitAndAcrossColumns) {
  // One strip of 3 columns on a row of four triangles from x = -1 to 1 at z = 0.
  std::vector<Vec3> vertices;
  for (float x : {-1.0f, 0.0f, 1.0f}) {
    vertices.push_back(Vec3(x, -1, 0));
    vertices.push_back(Vec3(x, 1, 0));
  }
  const int indices[6] = {0, 1, 2, 3, 4, 5};
  PickRay ray;
  // Window (75, 25): x 0.5, y -0.5 lies in the third strip triangle (2, 3, 4).
  EXPECT_EQ(ray.pickGrid(75, 74, vertices.data(), indices, 3, 2), 2);
  // A 1-row grid has no strips; a far-off pixel hits nothing.
  EXPECT_EQ(ray.pickGrid(75, 74, vertices.data(), indices, 3, 1), -1);
  glTranslatef(10, 0, 0);
  EXPECT_EQ(ray.pickGrid(75, 74, vertices.data(), indices, 3, 2), -1);
}

TEST_F(PickingGlTest, PickOnPlaneProjectsTheFarPointNotTheViewRay) {
  useWidePerspective();
  float out[3];
  // Window (75, 50) on the far plane is (5, 0, -10); projected onto z = -2 it is (5, 0, -2),
  // where the view ray itself would meet that plane at (1, 0, -2).
  pickOnPlane(75, 50, PlaneAxes{Vec3(1, 0, 0), Vec3(0, 1, 0)}, Vec3(0, 0, -2), out);
  EXPECT_NEAR(out[0], 5, 2e-3);
  EXPECT_NEAR(out[1], 0, 2e-3);
  EXPECT_NEAR(out[2], -2, 1e-6);
}

TEST_F(PickingGlTest, ScreenAxesOfIdentity) {
  ScreenAxes axes;
  screenAxes(axes);
  expectVecNear(axes.right, Vec3(1, 0, 0));
  expectVecNear(axes.up, Vec3(0, 1, 0));
  expectVecNear(axes.back, Vec3(0, 0, -1));  // identity maps depth 0 to z = -1
}

TEST_F(PickingGlTest, ScreenAxesFollowTheModelView) {
  useWidePerspective();
  glViewport(200, 100, 300, 200);  // offset viewport: centre and edges include its origin
  ScreenAxes axes;
  screenAxes(axes);
  expectVecNear(axes.right, Vec3(1, 0, 0));
  expectVecNear(axes.up, Vec3(0, 1, 0));
  expectVecNear(axes.back, Vec3(0, 0, 1));
  // Turning the world by 90 degrees about y turns the screen axes the other way round.
  glRotatef(90, 0, 1, 0);
  screenAxes(axes);
  expectVecNear(axes.right, Vec3(0, 0, 1));
  expectVecNear(axes.up, Vec3(0, 1, 0));
  expectVecNear(axes.back, Vec3(-1, 0, 0));
}

TEST_F(PickingGlTest, DrawEmitsOneGreenLineWithTexturingOff) {
  PickRay ray;
  ray.nearPoint = Vec3(-0.5f, 0, 0);
  ray.farPoint = Vec3(0.5f, 0.5f, 0);
  glEnable(GL_TEXTURE_2D);
  GLfloat feedback[64];
  glFeedbackBuffer(64, GL_3D, feedback);
  glRenderMode(GL_FEEDBACK);
  ray.draw();
  const GLint count = glRenderMode(GL_RENDER);
  ASSERT_EQ(count, 7);
  EXPECT_TRUE(feedback[0] == GL_LINE_TOKEN || feedback[0] == GL_LINE_RESET_TOKEN) << feedback[0];
  EXPECT_NEAR(feedback[1], 25, kTol);  // window x of -0.5
  EXPECT_NEAR(feedback[2], 50, kTol);
  EXPECT_NEAR(feedback[4], 75, kTol);
  EXPECT_NEAR(feedback[5], 75, kTol);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLfloat colour[4], pointSize = 0;
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetFloatv(GL_POINT_SIZE, &pointSize);
  EXPECT_FLOAT_EQ(colour[0], 0);
  EXPECT_FLOAT_EQ(colour[1], 0.5f);
  EXPECT_FLOAT_EQ(colour[2], 0.2f);
  EXPECT_EQ(pointSize, 4);
}

}  // namespace
