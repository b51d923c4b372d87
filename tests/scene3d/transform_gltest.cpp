// Transform in a real GL context: apply in the object and camera roles and
// setPerspective, read back from GL_MODELVIEW_MATRIX / GL_PROJECTION_MATRIX and
// compared with matrices built here from the textbook formulas of translation,
// axis-angle rotation, scale and a 45-degree perspective.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/frame_clock.h"
#include "scene3d/transform.h"
#include "tests/support/test_support.h"

namespace {

// Column-major 4 x 4 matrix, as OpenGL stores it: element (row r, column c) at [c * 4 + r].
struct Mat4 {
  double m[16];
  // Element (0, 3), the x translation, is m[12]: the last column fills m[12] to m[15].
  double& at(int r, int c) { return m[c * 4 + r]; }
  double at(int r, int c) const { return m[c * 4 + r]; }
};

Mat4 identity() {
  // The braces zero all sixteen elements, so only the diagonal is left to set.
  Mat4 out{};
  for (int i = 0; i < 4; ++i) out.at(i, i) = 1;
  return out;
}

// In a * b the right-hand factor acts on a vertex first. glTranslate, glRotate and glScale also
// multiply on the right, so expected products below read in the order of such calls.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  // Must start at zero, because the inner loop adds into each element.
  Mat4 out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      for (int k = 0; k < 4; ++k) out.at(r, c) += a.at(r, k) * b.at(k, c);
    }
  }
  return out;
}

Mat4 translation(double x, double y, double z) {
  Mat4 out = identity();
  out.at(0, 3) = x;
  out.at(1, 3) = y;
  out.at(2, 3) = z;
  return out;
}

Mat4 scaling(double x, double y, double z) {
  Mat4 out = identity();
  out.at(0, 0) = x;
  out.at(1, 1) = y;
  out.at(2, 2) = z;
  return out;
}

// Rotation by angle radians about the unit axis (x, y, z), right-handed (Rodrigues).
Mat4 rotation(double angle, double x, double y, double z) {
  // The formula holds only for an axis of length 1; a longer one would add scaling to the result.
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  Mat4 out = identity();
  out.at(0, 0) = x * x * t + c;
  out.at(0, 1) = x * y * t - z * s;
  out.at(0, 2) = x * z * t + y * s;
  out.at(1, 0) = y * x * t + z * s;
  out.at(1, 1) = y * y * t + c;
  out.at(1, 2) = y * z * t - x * s;
  out.at(2, 0) = x * z * t - y * s;
  out.at(2, 1) = y * z * t + x * s;
  out.at(2, 2) = z * z * t + c;
  return out;
}

Mat4 perspective45(double aspect, double nearPlane, double farPlane) {
  // About 2.41421. The angle is vertical, so only the x factor is divided by the aspect ratio.
  const double f = 1 / std::tan(M_PI / 8);  // cotangent of half of 45 degrees
  Mat4 out{};
  out.at(0, 0) = f / aspect;
  out.at(1, 1) = f;
  // With the next element, this maps the near plane to depth -1 and the far plane to 1. For planes
  // 0.5 and 200 the two are about -1.00501 and -1.00251; at eye z = -0.5 they give clip z -0.5
  // over w 0.5, which is -1.
  out.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
  out.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
  // Makes clip w equal to minus the eye z, the distance in front of the eye.
  out.at(3, 2) = -1;
  return out;
}

// Heading about y, pitch about (cos yaw, 0, sin yaw), roll about z.
Mat4 orientation(double yaw, double pitch, double roll) {
  // The yaw rotation carries the pitch axis (cos yaw, 0, sin yaw) onto (1, 0, 0). The first two
  // factors therefore equal a yaw followed by a pitch about the fixed x axis.
  return rotation(yaw, 0, 1, 0) * rotation(pitch, std::cos(yaw), 0, std::sin(yaw)) *
         rotation(roll, 0, 0, 1);
}

Mat4 readMatrix(GLenum which) {
  Mat4 out;
  glGetDoublev(which, out.m);
  return out;
}

void expectMatrixNear(const Mat4& actual, const Mat4& expected) {
  for (int i = 0; i < 16; ++i) {
    // Relative above 1 and absolute below it: an expected 10 may be off by 1e-4, an expected 0 by
    // 1e-5.
    const double tolerance = 1e-5 * std::fmax(1.0, std::fabs(expected.m[i]));
    EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
  }
}

// A GL context with both matrices holding a recognisable, non-identity matrix.
class TransformGlTest : public ::testing::Test {
 protected:
  // Tests use it both ways: a matrix that apply should load must lose it, and one it should leave
  // alone must still equal it.
  Mat4 junk = translation(7, 8, 9) * scaling(3, 3, 3);

  void SetUp() override {
    testsupport::ensureGlContext();
    // The clock is shared by all tests, and one of them leaves it at 5000.
    nowMs = 0;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(junk.m);
    // Modelview comes last so that it is the current matrix when a test body starts; the object
    // tests apply without choosing a mode.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(junk.m);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

  static GLint matrixMode() {
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    return mode;
  }
};

TEST_F(TransformGlTest, FreshObjectLoadsIdentity) {
  Transform t(false, 1);
  t.apply();
  expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), identity());
  expectMatrixNear(readMatrix(GL_PROJECTION_MATRIX), junk);
  EXPECT_EQ(matrixMode(), GL_MODELVIEW);
}

struct ScaleCase {
  float all, x, y, z;
  double ex, ey, ez;
};

// Each expected factor is all times the axis factor: in the second row x is 0.5 * 2 = 1, while y
// and z stay 0.5. The last row checks that a negative factor mirrors its axis.
TEST_F(TransformGlTest, ObjectScaleIsTheProductOfOverallAndAxisFactors) {
  const ScaleCase cases[] = {
      {2, 1, 1, 1, 2, 2, 2},
      {0.5f, 2, 1, 1, 1, 0.5, 0.5},
      {0.5f, 2, 2, 2, 1, 1, 1},
      {1, 1, -1, 3, 1, -1, 3},
  };
  for (const ScaleCase& k : cases) {
    SCOPED_TRACE(k.all);
    Transform t(false, 1);
    t.scaleAll = k.all;
    t.scaleX = k.x;
    t.scaleY = k.y;
    t.scaleZ = k.z;
    t.apply();
    expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), scaling(k.ex, k.ey, k.ez));
  }
}

TEST_F(TransformGlTest, ObjectRoleTranslatesRotatesThenScales) {
  Transform t(false, 1);
  t.x.set(1.5f);
  t.y.set(-2);
  t.z.set(4);
  t.tetY.set(0.7f);
  t.tetX.set(-0.4f);
  t.tetZ.set(1.1f);
  t.scaleAll = 2;
  t.scaleY = 0.5f;
  t.apply();
  // Vertices are scaled first, then rolled, pitched, yawed and moved. The y scale is 2 * 0.5 = 1.
  const Mat4 expected = translation(1.5, -2, 4) * orientation(0.7f, -0.4f, 1.1f) * scaling(2, 1, 2);
  expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), expected);
  expectMatrixNear(readMatrix(GL_PROJECTION_MATRIX), junk);
}

TEST_F(TransformGlTest, ObjectRoleWorksOnTheCurrentMatrix) {
  Transform t(false, 1);
  t.x.set(3);
  // The object role loads into whichever matrix is current and leaves the mode as it was.
  glMatrixMode(GL_PROJECTION);
  t.apply();
  expectMatrixNear(readMatrix(GL_PROJECTION_MATRIX), translation(3, 0, 0));
  expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), junk);
  EXPECT_EQ(matrixMode(), GL_PROJECTION);
  glMatrixMode(GL_MODELVIEW);
}

TEST_F(TransformGlTest, ApplyReadsTweensOnNowMs) {
  Transform t(false, 1);
  t.x.retarget(10);
  t.tetY.retarget(1.0f);
  // Set after retarget and still honoured: at 500 ms tetY has covered a quarter of its way to 1,
  // while x, on its default duration, is halfway to 10. At 5000 ms both are past their end and
  // hold their targets.
  t.tetY.duration = 2000;
  nowMs = 500;
  t.apply();
  expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), translation(5, 0, 0) * orientation(0.25, 0, 0));
  nowMs = 5000;
  t.apply();
  expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), translation(10, 0, 0) * orientation(1, 0, 0));
}

TEST_F(TransformGlTest, SetPerspectiveLoadsProjectionAndStoresValues) {
  Transform t(true, 1);
  glMatrixMode(GL_PROJECTION);
  // The 17 is only stored; the expected matrix keeps its 45 degrees. Projection is made current
  // beforehand to show that the call itself switches to modelview.
  t.setPerspective(17, 4.0f / 3.0f, 0.5f, 200);
  expectMatrixNear(readMatrix(GL_PROJECTION_MATRIX), perspective45(4.0 / 3.0, 0.5, 200));
  expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), junk);
  EXPECT_EQ(matrixMode(), GL_MODELVIEW);
  EXPECT_EQ(t.viewParam, 17);
  EXPECT_EQ(t.nearPlane, 0.5f);
  EXPECT_EQ(t.farPlane, 200);
}

TEST_F(TransformGlTest, CameraRoleMultipliesOntoPerspectiveInReverseOrder) {
  Transform t(true, 1);
  t.x.set(1);
  t.y.set(-2.5f);
  t.z.set(-10);
  t.tetY.set(0.6f);
  t.tetX.set(0.3f);
  t.tetZ.set(-0.2f);
  t.scaleAll = 0.5f;
  t.scaleZ = 3;
  // Has to precede apply, which in the camera role multiplies onto the projection instead of
  // replacing it.
  t.setPerspective(0, 1.25f, 1, 100);
  t.apply();
  // The object order reversed: the translation acts on world points first and the scale last, with
  // z scaled by 0.5 * 3 = 1.5.
  const Mat4 camera =
      scaling(0.5, 0.5, 1.5) * orientation(0.6f, 0.3f, -0.2f) * translation(1, -2.5, -10);
  expectMatrixNear(readMatrix(GL_PROJECTION_MATRIX), perspective45(1.25, 1, 100) * camera);
  expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), junk);
  EXPECT_EQ(matrixMode(), GL_MODELVIEW);
}

// Camera apply accumulates, so drawing code must call setPerspective before each fresh apply or
// the view transform is applied again on top of the last.
TEST_F(TransformGlTest, CameraApplyTwiceCompounds) {
  Transform t(true, 1);
  t.z.set(-5);
  t.tetY.set(0.25f);
  t.setPerspective(0, 1, 1, 50);
  t.apply();
  t.apply();
  const Mat4 camera = orientation(0.25f, 0, 0) * translation(0, 0, -5);
  expectMatrixNear(readMatrix(GL_PROJECTION_MATRIX), perspective45(1, 1, 50) * camera * camera);
  // setPerspective starts over.
  t.setPerspective(0, 1, 1, 50);
  t.apply();
  expectMatrixNear(readMatrix(GL_PROJECTION_MATRIX), perspective45(1, 1, 50) * camera);
}

TEST_F(TransformGlTest, CameraEyeSitsAtNegatedPosition) {
  // A camera at x = (0, 0, -5) with no rotation puts the world point (0, 0, 0) 5 units in front.
  Transform t(true, 1);
  // Moves the world by -5 along z, which is the same as an eye at z = +5 looking down the negative
  // z axis.
  t.z.set(-5);
  t.setPerspective(0, 1, 1, 100);
  t.apply();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Element (3, 3) is the perspective's -1 times the z translation of -5, hence 5.
  const Mat4 p = readMatrix(GL_PROJECTION_MATRIX);
  // Clip w of the world origin is the distance in front of the eye.
  EXPECT_NEAR(p.at(3, 3), 5, 1e-5);
}

}  // namespace
