// Debug drawing and render state: what lines, points, outlines, arrows and the
// axes gizmos emit (GL feedback), the state they leave (glGet / glIsEnabled),
// state snapshots and restores, the overlay projection, and the streaming
// texture's uploads (glGetTexImage).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene3d/debug_draw.h"
#include "scene3d/render_state.h"
#include "scene3d/transform.h"
#include "tests/scene3d/shapes_feedback.h"

namespace {

using shapetest::FbKind;
using shapetest::FbPrimitive;
using shapetest::FbVertex;
using shapetest::Primitives;
using shapetest::recordFeedback;

// Use this for names that yield a single value. glGetIntegerv writes as many values as the name
// has, so GL_VIEWPORT, with four, would run past the variable.
GLint integerState(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

float floatState(GLenum name) {
  GLfloat value = 0;
  glGetFloatv(name, &value);
  return value;
}

// The texture environment belongs to the active texture unit, so the answer is that unit's mode.
GLint envMode() {
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  return mode;
}

// EXPECT_FLOAT_EQ allows a few units in the last place, enough for colours that GL stores and
// hands back as floats.
void expectColour(const float got[4], float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(got[0], r);
  EXPECT_FLOAT_EQ(got[1], g);
  EXPECT_FLOAT_EQ(got[2], b);
  EXPECT_FLOAT_EQ(got[3], a);
}

void expectColour(const float got[4], const float want[4]) {
  expectColour(got, want[0], want[1], want[2], want[3]);
}

// Positions have been through the window transform and back in float, so they are compared within
// a tolerance and not exactly.
void expectPlace(const FbVertex& v, float x, float y, float z, float tolerance = 2e-3f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

void expectRgb(const FbVertex& v, float r, float g, float b) {
  EXPECT_FLOAT_EQ(v.r, r);
  EXPECT_FLOAT_EQ(v.g, g);
  EXPECT_FLOAT_EQ(v.b, b);
}

// Each test starts from the fixture's plain state, so none tidies up after itself.
class DebugDraw : public shapetest::FeedbackTest {};

// The order is x0, x1, y0, y1, so this is 10 wide and 20 high.
const RectF kSmallRect = {0, 10, 0, 20};

// --- lines, points, outlines -----------------------------------------------------

TEST_F(DebugDraw, LinesAndPointsLeaveTexturingAndDepthOnWithTheirSizeAndColour) {
  // size is the size or width argument of each call. It is looked up as GL_POINT_SIZE even for the
  // line and the outlines, because those calls set the point size too.
  struct Case {
    const char* name;
    std::function<void()> draw;
    float size;
  };
  // The sizes differ from case to case, so a value left over from the previous call cannot pass
  // for the current one.
  const Case cases[] = {
      {"line", [] { drawLine(0, 0, 0, 10, 10, 10, 0.25f, 0.5f, 0.75f, 3); }, 3},
      {"point", [] { drawPoint(1, 2, 3, 4, 0.25f, 0.5f, 0.75f); }, 4},
      {"point 2D", [] { drawPoint2D(1, 2, 5, 0.25f, 0.5f, 0.75f); }, 5},
      {"outline", [] { drawRectOutline(kSmallRect, 6, 0.25f, 0.5f, 0.75f); }, 6},
      {"outline xy", [] { drawRectOutlineXY(0, 0, 10, 20, 7, 0.25f, 0.5f, 0.75f); }, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Start from the opposite of what is expected afterwards, so that texturing, depth test and
    // GL_MODULATE can come from nothing but the call.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    c.draw();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FLOAT_EQ(floatState(GL_POINT_SIZE), c.size);
    EXPECT_EQ(envMode(), GL_MODULATE);
    // The calls take no alpha, and the current colour ends up with an alpha of 1.
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    expectColour(colour, 0.25f, 0.5f, 0.75f, 1);
  }
}

TEST_F(DebugDraw, LineIsOneSegmentOfItsWidthDrawnUntextured) {
  glEnable(GL_TEXTURE_2D);
  Primitives p = recordFeedback([] { drawLine(10, 20, 30, -40, 50, -60, 1, 0, 0, 2.5f); });
  // An assertion that stops the test is needed here, since the lines below index into p.
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].kind, FbKind::kLine);
  expectPlace(p[0].v[0], 10, 20, 30);
  expectPlace(p[0].v[1], -40, 50, -60);
  expectRgb(p[0].v[1], 1, 0, 0);
  // The width is not put back after drawing: the line's own 2.5 stays current.
  EXPECT_FLOAT_EQ(floatState(GL_LINE_WIDTH), 2.5f);
}

TEST_F(DebugDraw, PointsLandWhereGiven) {
  Primitives p = recordFeedback([] {
    drawPoint(10, 20, 30, 2, 0, 1, 0);
    drawPoint2D(-5, 7, 2, 0, 0, 1);
  });
  ASSERT_EQ(p.size(), 2u);
  ASSERT_EQ(p[0].kind, FbKind::kPoint);
  ASSERT_EQ(p[1].kind, FbKind::kPoint);
  expectPlace(p[0].v[0], 10, 20, 30);
  expectRgb(p[0].v[0], 0, 1, 0);
  // The 2D point lands on the plane z = 0.
  expectPlace(p[1].v[0], -5, 7, 0);
}

TEST_F(DebugDraw, RectOutlineLoopsThroughFourCornersInTheCurrentLineWidth) {
  // The outline's own size argument, 9, must not reach the line width, so the 3 set here has to be
  // in force after both forms.
  glLineWidth(3);
  for (bool fromCorners : {false, true}) {
    SCOPED_TRACE(fromCorners ? "from corners" : "from RectF");
    Primitives p = recordFeedback([&] {
      if (fromCorners) {
        drawRectOutlineXY(10, 20, 110, 70, 9, 1, 1, 0);
      } else {
        drawRectOutline({10, 110, 20, 70}, 9, 1, 1, 0);  // x0, x1, y0, y1
      }
    });
    ASSERT_EQ(p.size(), 4u);
    // The first corner is repeated at the end, so segment i runs from corners[i] to corners[i + 1]
    // and the fourth one closes the loop.
    const float corners[5][2] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}, {10, 20}};
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(p[i].kind, FbKind::kLine);
      expectPlace(p[i].v[0], corners[i][0], corners[i][1], 0);
      expectPlace(p[i].v[1], corners[i + 1][0], corners[i + 1][1], 0);
    }
    EXPECT_FLOAT_EQ(floatState(GL_LINE_WIDTH), 3);
  }
}

TEST_F(DebugDraw, MatrixAxesDrawTheRowsInRedGreenBlue) {
  // The rows are not unit vectors and are drawn at their full length: row 0 runs from (1, 2, 3) to
  // (1, 12, 3), and row 1 ends at (-19, 2, 3). Reading columns instead would send the first arm to
  // (1, -18, 3), so a transposed matrix is noticed.
  const float m[9] = {0, 10, 0, -20, 0, 0, 0, 0, 30};
  Primitives p = recordFeedback([&] { drawMatrixAxes(1, 2, 3, m); });
  ASSERT_EQ(p.size(), 3u);
  const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    expectPlace(p[i].v[0], 1, 2, 3);
    expectPlace(p[i].v[1], 1 + m[3 * i], 2 + m[3 * i + 1], 3 + m[3 * i + 2]);
    expectRgb(p[i].v[0], colours[i][0], colours[i][1], colours[i][2]);
  }
  EXPECT_FLOAT_EQ(floatState(GL_LINE_WIDTH), 1);
}

// --- arrows and the axes gizmo ---------------------------------------------------

TEST_F(DebugDraw, ArrowRunsForItsLengthAlongTheNormalisedDirection) {
  // The first pass relies on the fixture leaving texturing off; the second turns it on. Unlike
  // drawLine, which ends with texturing enabled, the arrow must leave either setting alone.
  for (bool texturing : {false, true}) {
    if (texturing) glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // The direction (3, 0, 4) has length 5, so it becomes (0.6, 0, 0.8), and the length of 50
    // carries the end 30 along x and 40 along z.
    Primitives p = recordFeedback([] { drawArrow(50, 10, 20, 30, 3, 0, 4, 0, 1, 1); });
    ASSERT_EQ(p.size(), 1u);
    expectPlace(p[0].v[0], 10, 20, 30);
    expectPlace(p[0].v[1], 10 + 30, 20, 30 + 40);
    EXPECT_FLOAT_EQ(floatState(GL_LINE_WIDTH), 1.2f);
    EXPECT_EQ(envMode(), GL_MODULATE);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), texturing) << "texturing is left as it was";
  }
}

TEST_F(DebugDraw, AxesAreThreeColouredArrowsWithConeTipsAlongTheirAxes) {
  // Length 100: each arrow then a cone of height 35 and radius 10 at its end.
  Primitives p = recordFeedback([] { drawAxes(100); });
  // Each axis gives one line and ten cone triangles, 11 primitives in a row. Axis a therefore has
  // its arrow at 11 * a and its cone in the ten places after it.
  ASSERT_EQ(p.size(), 3u * (1 + 10));
  struct Axis {
    float dx, dy, dz;
  };
  const Axis axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    SCOPED_TRACE("axis " + std::to_string(a));
    const Axis& d = axes[a];
    const FbPrimitive& arrow = p[11 * a];
    ASSERT_EQ(arrow.kind, FbKind::kLine);
    expectPlace(arrow.v[0], 0, 0, 0);
    expectPlace(arrow.v[1], 100 * d.dx, 100 * d.dy, 100 * d.dz);
    expectRgb(arrow.v[0], d.dx, d.dy, d.dz);
    Primitives cone(p.begin() + 11 * a + 1, p.begin() + 11 * a + 11);
    std::vector<FbVertex> fan = shapetest::fanOf(cone);
    // The fan's first vertex is the tip, at arrow length plus cone height: 100 + 35 = 135. The
    // remaining vertices are the rim.
    expectPlace(fan[0], 135 * d.dx, 135 * d.dy, 135 * d.dz);
    expectRgb(fan[0], d.dx, d.dy, d.dz);  // the cone takes the arrow's colour
    for (size_t k = 1; k < fan.size(); ++k) {
      // The dot product gives the distance along the axis, and Pythagoras gives the distance from
      // it. A rim vertex (100, 10, 0) on the x axis has along = 100 and off = sqrt(10100 - 10000)
      // = 10. Subtracting two numbers near 10000 costs digits, and the tolerance for off is wider.
      const float along = fan[k].x * d.dx + fan[k].y * d.dy + fan[k].z * d.dz;
      const float off = std::sqrt(fan[k].x * fan[k].x + fan[k].y * fan[k].y + fan[k].z * fan[k].z -
                                  along * along);
      EXPECT_NEAR(along, 100, 2e-3) << "rim vertex " << k;
      EXPECT_NEAR(off, 10, 2e-2) << "rim vertex " << k;
    }
  }
  EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
}

TEST(RotationToMatrix, PutsTheRowsIntoTheUpperLeftAndOneInTheCorner) {
  const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  double out[16];
  // Filling with -7 first proves that all 16 entries are written, the zeros included.
  std::fill(out, out + 16, -7.0);
  rotationToMatrix(m, out);
  // Row i lands in entries 4 * i to 4 * i + 2. GL reads such an array by columns, so when it is
  // loaded as a matrix, local axis i points along row i.
  const double want[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

// Render state that the gizmos and the saved render state take and hand back.
struct StateValues {
  bool enabled;  // texturing, depth test and blending
  GLint envMode;
  float envColour[4];
  GLint shadeModel;
  float colour[4];
  // The order is that of glViewport: x, y, width, height.
  GLint viewport[4];
};

// One flag drives the three capabilities together. Matrices, line width and the texture binding
// are left alone, so a test that needs those sets them itself.
void setState(const StateValues& state) {
  for (GLenum capability : {GL_TEXTURE_2D, GL_DEPTH_TEST, GL_BLEND}) {
    if (state.enabled) {
      glEnable(capability);
    } else {
      glDisable(capability);
    }
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, state.envMode);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, state.envColour);
  glShadeModel(state.shadeModel);
  glColor4fv(state.colour);
  glViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
}

// The caller's state, set to values no gizmo step uses, and another to overwrite it with.
const StateValues kCallersState = {
    true,
    GL_DECAL,
    {0.1f, 0.2f, 0.3f, 0.4f},
    GL_FLAT,
    {0.5f, 0.25f, 0.125f, 0.75f},
    {0, 0, 1024, 768},
};
// Each field differs from kCallersState, so a value that a restore forgets stays visibly wrong.
const StateValues kOtherState = {
    false, GL_MODULATE, {0, 0, 0, 0}, GL_SMOOTH, {1, 1, 1, 1}, {10, 10, 20, 20},
};

// Holds the caller's side of the bargain: SetUp installs kCallersState and a bound texture, the
// test draws or saves and restores, and expectStateHandedBack compares what is current with what
// was installed.
class GizmoTest : public DebugDraw {
 protected:
  void SetUp() override {
    // The base goes first because it establishes the plain state; run afterwards, it could wipe
    // out the caller's values.
    DebugDraw::SetUp();
    setState(kCallersState);
    // A name other than 0 is bound, so a gizmo that unbinds the texture and does not bind it again
    // is caught.
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
  }
  void expectStateHandedBack() {
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(envMode(), kCallersState.envMode);
    float colour[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    expectColour(colour, kCallersState.envColour);
    EXPECT_EQ(integerState(GL_SHADE_MODEL), kCallersState.shadeModel);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    expectColour(colour, kCallersState.colour);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kCallersState.viewport[2]);
    EXPECT_EQ(viewport[3], kCallersState.viewport[3]);
    // The binding is part of the check, so a caller that has changed it on purpose must bind
    // texture_ again first.
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture_));
    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
  }
  GLuint texture_ = 0;
};

TEST_F(GizmoTest, ObjectAxesStandAtTheTransformOrientedByTheRowsAndRestoreTheState) {
  Transform placed(false, 1);
  placed.x.set(100);
  placed.y.set(50);
  placed.z.set(-20);
  const float quarterTurn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // x -> +y, y -> -x
  glTranslatef(7, 7, 7);  // the caller's model-view matrix comes back
  // The arms are 0.4 long. Row 0 is (0, 1, 0), which takes the red end to y = 50.4; row 1 is (-1,
  // 0, 0), which takes the green end to x = 99.6. The caller's shift by 7 does not add to these
  // positions.
  Primitives p = recordFeedback([&] { drawObjectAxes(placed, quarterTurn); });
  ASSERT_EQ(p.size(), 33u);
  expectPlace(p[0].v[0], 100, 50, -20);
  expectPlace(p[0].v[1], 100, 50.4f, -20);  // red arrow along row 0
  expectRgb(p[0].v[0], 1, 0, 0);
  expectPlace(p[11].v[1], 99.6f, 50, -20);  // green arrow along row 1
  expectPlace(p[22].v[1], 100, 50, -19.6f);
  // The caller's current alpha is 0.75, so an alpha of 1 shows that the gizmo set its own colours
  // without one.
  for (const FbPrimitive& q : p) EXPECT_FLOAT_EQ(q.v[0].a, 1) << "drawn untextured in rgb";
  expectStateHandedBack();
  // The width 5 set first is overridden by every arrow, which leaves its own 1.2.
  EXPECT_FLOAT_EQ(floatState(GL_LINE_WIDTH), 1.2f);
  // GL returns the matrix by columns, which puts the translation in elements 12 to 14.
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[12], 7);
  EXPECT_EQ(m[14], 7);
}

TEST_F(GizmoTest, CameraAxesAreDrawnThroughTheAppliedTransform) {
  Transform object(false, 1);
  object.x.set(-30);
  // Angles are in radians: 2 pi / 4 is 90 degrees and turns the x arm towards +y, from (-30, 0, 0)
  // to (-30, 0.4, 0).
  object.tetZ.set(6.28318530717958f / 4);  // a quarter turn about z
  // Line width is not among the state handed back, so this 2 is gone after the call.
  glLineWidth(2);
  Primitives p = recordFeedback([&] { drawCameraAxes(object); });
  ASSERT_EQ(p.size(), 33u);
  expectPlace(p[0].v[0], -30, 0, 0);
  expectPlace(p[0].v[1], -30, 0.4f, 0);
  expectStateHandedBack();
  EXPECT_FLOAT_EQ(floatState(GL_LINE_WIDTH), 1.2f) << "the arrows' width";

  // A camera multiplies itself onto the projection that is current.
  Transform camera(true, 1);
  // A camera's position moves the gizmo with the same sign as an object's: x = 40 puts its origin
  // at +40.
  camera.x.set(40);
  p = recordFeedback([&] { drawCameraAxes(camera); });
  ASSERT_EQ(p.size(), 33u);
  expectPlace(p[0].v[0], 40, 0, 0);
  expectStateHandedBack();
}

// Whatever the transform does to the matrices while the gizmo is drawn, the caller's
// projection, model-view and texture matrices come back, and no stack is left deeper.
TEST_F(GizmoTest, CameraAxesLeaveEveryMatrixAsTheyFoundIt) {
  struct Case {
    const char* name;
    bool camera;
    float x, tetX, tetY, scale;
  };
  const Case cases[] = {
      {"object", false, -30, 0.5f, 1, 2},
      {"camera moved", true, 40, 0, 0, 1},
      {"camera turned and scaled", true, 3, 0.7f, -1.2f, 3.5f},
  };
  glMatrixMode(GL_PROJECTION);
  // Feedback reports primitives after clipping, so an arm outside this volume would be cut or
  // dropped and the count of 33 would not hold.
  glOrtho(-150, 250, -200, 200, -400, 400);  // wide enough that every arm stays in view
  glMatrixMode(GL_TEXTURE);
  glTranslatef(0.25f, 0.5f, 0);
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(1, 2, 3);
  glRotatef(25, 0, 1, 0);
  // The two arrays run in parallel: entry m of stacks is the depth of the stack whose top is entry
  // m of matrices.
  const GLenum matrices[3] = {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX};
  const GLenum stacks[3] = {GL_PROJECTION_STACK_DEPTH, GL_MODELVIEW_STACK_DEPTH,
                            GL_TEXTURE_STACK_DEPTH};
  GLfloat before[3][16];
  for (int m = 0; m < 3; ++m) glGetFloatv(matrices[m], before[m]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform transform(c.camera, 1);
    transform.x.set(c.x);
    transform.tetX.set(c.tetX);
    transform.tetY.set(c.tetY);
    transform.scaleAll = c.scale;
    Primitives p = recordFeedback([&] { drawCameraAxes(transform); });
    EXPECT_EQ(p.size(), 33u);
    for (int m = 0; m < 3; ++m) {
      GLfloat after[16];
      glGetFloatv(matrices[m], after);
      // The comparison is exact on purpose. A push and pop brings back identical values, whereas
      // undoing a rotation or scale by multiplying with its inverse would leave rounding errors.
      for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[m][i]) << "matrix " << m << " " << i;
      // A matrix stack starts at depth 1, so any larger value means a push without its pop.
      EXPECT_EQ(integerState(stacks[m]), 1);
    }
    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
  }
}

TEST_F(GizmoTest, ObjectAxesUnderAnotherMatrixModeKeepEveryStackBalanced) {
  Transform placed(false, 1);
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // With the projection current at the call, a push on one stack and a pop on another would
  // unbalance both. Popping a stack at depth 1 raises GL_STACK_UNDERFLOW, which the glGetError
  // check would report.
  glMatrixMode(GL_PROJECTION);
  drawObjectAxes(placed, identity);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The fixture's tear-down checks that every matrix stack is back at depth 1.
}

// --- state snapshots ---------------------------------------------------------------

TEST_F(DebugDraw, GlStateRestoresBlendTexturingShadingModeAndColour) {
  glEnable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
  glColor4f(0.2f, 0.4f, 0.6f, 0.8f);
  // Construction already captures: the fields are checked below without any call to capture().
  GlState captured;
  EXPECT_TRUE(captured.blend);
  EXPECT_FALSE(captured.texture2D);
  EXPECT_EQ(captured.shadeModel, GL_SMOOTH);
  EXPECT_EQ(captured.envMode, GL_ADD);
  expectColour(captured.colour, 0.2f, 0.4f, 0.6f, 0.8f);

  // This overwrites blending, texturing, shading model and environment mode with values other than
  // the captured ones: off, on, GL_FLAT and GL_REPLACE. The colour is changed separately on the
  // next line.
  setDefault3DState();
  glColor4f(1, 1, 1, 1);
  captured.restore();
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(integerState(GL_SHADE_MODEL), GL_SMOOTH);
  EXPECT_EQ(envMode(), GL_ADD);
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  expectColour(colour, 0.2f, 0.4f, 0.6f, 0.8f);

  // capture() on an existing object replaces the old snapshot, so the same object can serve again.
  glDisable(GL_BLEND);
  captured.capture();
  EXPECT_FALSE(captured.blend) << "capture reads the state again";
}

TEST_F(GizmoTest, SavedRenderStateComesBackButTheTextureIsNotRebound) {
  savedRenderState.save();
  EXPECT_EQ(savedRenderState.boundTexture, static_cast<GLint>(texture_));
  setState(kOtherState);
  // Unbinding after save() tells recording from restoring: boundTexture holds the name, yet
  // restore() leaves 0 bound, so code that needs its texture has to bind it again.
  glBindTexture(GL_TEXTURE_2D, 0);
  savedRenderState.restore();
  EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), 0);
  // expectStateHandedBack also checks the binding, which restore() has just been shown not to
  // bring back.
  glBindTexture(GL_TEXTURE_2D, texture_);
  expectStateHandedBack();
}

TEST_F(DebugDraw, Default3DStateIsTexturedDepthTestedFlatAndUnlit) {
  // Filters are stored in the bound texture object. A new one starts with a mipmapped minification
  // filter, so GL_LINEAR found there later was set by the call.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Everything the default state must switch off is switched on first, and the matrix mode is
  // moved away from GL_MODELVIEW.
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glMatrixMode(GL_PROJECTION);
  setDefault3DState();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(envMode(), GL_REPLACE);
  EXPECT_EQ(integerState(GL_SHADE_MODEL), GL_FLAT);
  for (GLenum off : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_LIGHTING, GL_LIGHT0}) {
    EXPECT_FALSE(glIsEnabled(off)) << off;
  }
  GLint minFilter = 0, magFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(magFilter, GL_LINEAR);
}

// --- overlay projection ------------------------------------------------------------

TEST_F(DebugDraw, OverlayPutsPixelZeroTopLeftWithYDownElseBottomLeft) {
  struct Case {
    bool yDown;
    float windowY;  // where pixel (10, 20) lands
  };
  // GL counts window rows from the bottom. With y down, pixel row 20 of 600 is window row 600 - 20
  // = 580; with y up it stays 20.
  for (const Case& c : {Case{true, 580}, Case{false, 20}}) {
    SCOPED_TRACE(c.yDown);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(100, 100, 0);  // replaced, not multiplied
    setOverlay2D(800, 600, c.yDown);
    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    // One unit of the overlay is one pixel, so the vertex is given directly in pixel coordinates.
    Primitives p = recordFeedback([] {
      glBegin(GL_POINTS);
      glVertex2f(10, 20);
      glEnd();
    });
    ASSERT_EQ(p.size(), 1u);
    // The helper reads window coordinates as if the viewport were its own; undo that.
    EXPECT_NEAR(p[0].v[0].x + shapetest::kHalfWidth, 10, 1e-3);
    EXPECT_NEAR(p[0].v[0].y + shapetest::kHalfHeight, c.windowY, 1e-3);
  }
}

// --- streaming texture -------------------------------------------------------------

class StreamTextureTest : public DebugDraw {
 protected:
  // Each test gets a new StreamTexture, whose frame is still -1 and which has no texture yet. It
  // is made after the base set-up, like the other GL work of these tests.
  void SetUp() override {
    DebugDraw::SetUp();
    stream_.reset(new StreamTexture());
    // Marker values: the first upload must leave both entries as they are.
    stream_->spare[0] = 11;
    stream_->spare[1] = 22;
    paint(10);
  }
  // Fills the image with a pattern that depends on seed.
  void paint(int seed) {
    for (int i = 0; i < kStreamTextureImageBytes; ++i) {
      // Neighbouring bytes differ by 7 and the pattern repeats after 256 bytes, so an image with
      // swapped channels or a shift of a few bytes does not match.
      stream_->pixels[i] = static_cast<uint8_t>((i * 7 + seed) & 0xFF);
    }
  }
  std::vector<uint8_t> textureImage() {
    std::vector<uint8_t> image(kStreamTextureImageBytes);
    // Reading back binds the stream's texture. Checks of what update() itself left bound must
    // therefore come before any call to this helper or to textureShowsPixels.
    glBindTexture(GL_TEXTURE_2D, stream_->texture);
    // Without padding after the rows, the result can be compared byte for byte with pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.data());
    return image;
  }
  bool textureShowsPixels() {
    std::vector<uint8_t> image = textureImage();
    return std::memcmp(image.data(), stream_->pixels, image.size()) == 0;
  }
  std::unique_ptr<StreamTexture> stream_;
};

TEST_F(StreamTextureTest, NothingHappensWhileFrameIsMinusOne) {
  // Binding 0 first makes any bind done by update() visible in the last check.
  glBindTexture(GL_TEXTURE_2D, 0);
  stream_->update();
  EXPECT_FALSE(stream_->created);
  EXPECT_EQ(stream_->texture, 0u);
  EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), 0);
}

TEST_F(StreamTextureTest, FirstUpdateCreatesALinearRgbTextureFromTheImage) {
  // Any frame number other than the uploaded one asks for an upload; leaving -1 also lets the
  // texture be created.
  stream_->frame = 0;
  stream_->update();
  ASSERT_TRUE(stream_->created);
  EXPECT_NE(stream_->texture, 0u);
  EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(stream_->texture));
  EXPECT_EQ(stream_->uploadedFrame, 0);
  GLint width = 0, height = 0, format = 0, minFilter = 0, magFilter = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  EXPECT_EQ(width, 256);
  EXPECT_EQ(height, 256);
  EXPECT_EQ(format, GL_RGB8);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(magFilter, GL_LINEAR);
  EXPECT_TRUE(textureShowsPixels());
  EXPECT_EQ(stream_->spare[0], 11);
  EXPECT_EQ(stream_->spare[1], 22);
}

TEST_F(StreamTextureTest, SameFrameOnlyBindsANewFrameUploads) {
  stream_->frame = 0;
  stream_->update();
  const GLuint texture = stream_->texture;

  // Going from seed 10 to seed 99 shifts each byte by 89 modulo 256, so the old and new images
  // differ everywhere.
  paint(99);  // a new image without a new frame number is not uploaded
  glBindTexture(GL_TEXTURE_2D, 0);
  stream_->update();
  EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture));
  // The texture still holds the image painted with seed 10. Whoever changes pixels has to change
  // frame as well to get them shown.
  EXPECT_FALSE(textureShowsPixels());

  stream_->frame = 1;
  // Unbound again, so the binding found below comes from the uploading path and not from the
  // earlier calls.
  glBindTexture(GL_TEXTURE_2D, 0);
  stream_->update();
  EXPECT_EQ(stream_->texture, texture) << "the same texture is refreshed";
  EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture));
  EXPECT_EQ(stream_->uploadedFrame, 1);
  EXPECT_TRUE(textureShowsPixels());
}

}  // namespace
