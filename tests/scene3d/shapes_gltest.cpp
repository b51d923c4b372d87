// Shapes: the vertices, texture coordinates and state each shape leaves,
// read back through GL feedback mode and glGet in a real context.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene3d/shapes.h"
#include "tests/scene3d/shapes_feedback.h"

namespace {

using shapetest::FbKind;
using shapetest::FbVertex;
using shapetest::near;
using shapetest::Primitives;
using shapetest::recordFeedback;

// Object-space position and texture coordinates of one wanted vertex. The colours that feedback
// also returns are left out, so the vertex comparisons don't look at them.
struct Expected {
  float x, y, z, s, t;
};

// Compares vertex by vertex, in order, so a correct shape submitted from another starting corner
// fails. The default tolerance leaves room for the window round trip: readVertex multiplies the
// depth by 2000, which turns a float rounding of 6e-8 into about 1.2e-4.
void expectVertices(const std::vector<FbVertex>& got, const std::vector<Expected>& want,
                    float tolerance = 2e-3f) {
  // A failed ASSERT in a void helper leaves only the helper, so the calling test runs on. It keeps
  // the loop below from indexing past the shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_NEAR(got[i].x, want[i].x, tolerance);
    EXPECT_NEAR(got[i].y, want[i].y, tolerance);
    EXPECT_NEAR(got[i].z, want[i].z, tolerance);
    EXPECT_NEAR(got[i].s, want[i].s, tolerance);
    EXPECT_NEAR(got[i].t, want[i].t, tolerance);
  }
}

// Compares two recordings with each other instead of with listed numbers. Both sides carry the
// same kind of round-trip error, so the limits are tighter than in expectVertices: 1e-3 for places
// and 1e-5 for texture coordinates.
void expectSamePlaces(const std::vector<FbVertex>& a, const std::vector<FbVertex>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_NEAR(a[i].x, b[i].x, 1e-3f);
    EXPECT_NEAR(a[i].y, b[i].y, 1e-3f);
    EXPECT_NEAR(a[i].z, b[i].z, 1e-3f);
    EXPECT_NEAR(a[i].s, b[i].s, 1e-5f);
    EXPECT_NEAR(a[i].t, b[i].t, 1e-5f);
  }
}

// glGetIntegerv delivers the name as a signed value, so callers cast their GLuint names to GLint
// before comparing.
GLint boundTexture() {
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return name;
}

// Reserves a name without giving it an image. That is enough for tests that only ask which name is
// bound; where texels or the texture matrix matter, solidTexture is needed.
GLuint newTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  return name;
}

// A complete texture of one colour, size 2 x 2, RGB. Mesa applies the texture matrix to
// feedback coordinates only while a complete texture is enabled.
GLuint solidTexture(unsigned char r, unsigned char g, unsigned char b) {
  const unsigned char pixels[12] = {r, g, b, r, g, b, r, g, b, r, g, b};
  GLuint name = newTexture();
  glBindTexture(GL_TEXTURE_2D, name);
  // A row is 2 * 3 = 6 bytes. With GL's default alignment of 4, rows would start 8 bytes apart and
  // the upload would read up to byte 14 of a 12-byte array.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
  // The default minifying filter samples mipmaps, and with only level 0 uploaded the texture would
  // count as incomplete. A filter without mipmaps makes it complete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  return name;
}

// Each test starts from the fixture's plain state, so none tidies up after itself.
class Shapes : public shapetest::FeedbackTest {};

// --- cone and spheres --------------------------------------------------------

TEST_F(Shapes, ConeIsAFanFromTheApexOverElevenRimVertices) {
  // The apex lies at z = 30 and the rim has radius 10 in the z = 0 plane, so the arguments are
  // height, then radius.
  Primitives p = recordFeedback([] { drawCone(30, 10); });
  ASSERT_EQ(p.size(), 10u);  // 12 fan vertices make 10 triangles
  std::vector<FbVertex> fan = shapetest::fanOf(p);
  ASSERT_EQ(fan.size(), 12u);
  EXPECT_TRUE(near(fan[0].x, 0) && near(fan[0].y, 0) && near(fan[0].z, 30));
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE(k);
    // The step is a tenth of a full turn. The angle is rounded to float before the double cosine
    // and sine, so the expected values carry a single-precision angle. Rim vertex k sits at fan[k
    // + 1], because fan[0] is the apex.
    const double a = static_cast<float>(k * 0.62831853);
    EXPECT_NEAR(fan[k + 1].x, 10 * std::cos(a), 2e-3);
    EXPECT_NEAR(fan[k + 1].y, 10 * std::sin(a), 2e-3);
    EXPECT_NEAR(fan[k + 1].z, 0, 2e-3);
  }
  EXPECT_TRUE(shapetest::samePlace(fan[1], fan[11])) << "the rim closes";
}

// Texture s falls from 1 to 0 as theta grows, a quarter for each of the four slices, and t falls
// from 1 at the +y pole to 0 at the -y pole. Slice 1 therefore spans s = 1 to 0.75, and slice 4
// spans 0.25 to 0.
TEST_F(Shapes, SphereQuadsRunStackByStackWithMirroredTextureCoordinates) {
  Primitives p = recordFeedback([] { drawSphere(50, 2, 4); });
  std::vector<FbVertex> v = shapetest::quadsOf(p);
  // Two stacks of four slices give 8 quads. Those touching a pole have two vertices in one place,
  // but their flat triangles are still fed back, so the count stays at 4 vertices per quad.
  ASSERT_EQ(v.size(), 32u);  // 8 quads
  std::vector<FbVertex> first(v.begin(), v.begin() + 4), last(v.end() - 4, v.end());
  // Stack 1, slice 1: from the +y pole down to the equator, theta 0 to pi/2.
  expectVertices(
      first,
      {{0, 50, 0, 1, 1}, {0, 50, 0, 0.75f, 1}, {0, 0, 50, 0.75f, 0.5f}, {50, 0, 0, 1, 0.5f}});
  // Stack 2, slice 4: equator to the -y pole, theta 3pi/2 to 2pi.
  expectVertices(
      last,
      {{0, 0, -50, 0.25f, 0.5f}, {50, 0, 0, 0, 0.5f}, {0, -50, 0, 0, 0}, {0, -50, 0, 0.25f, 0}});
  // Whatever the order, each vertex must lie on the sphere of radius 50 about the origin.
  for (const FbVertex& q : v) {
    EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), 50, 2e-3);
  }
}

TEST_F(Shapes, SphereWithoutStacksOrSlicesDrawsNothing) {
  for (int stacks : {0, -1, 3}) {
    for (int slices : {0, -2, 3}) {
      // Of the nine combinations only 3 x 3 is drawable, and it is skipped. The other eight have
      // at least one count that is zero or negative.
      if (stacks > 0 && slices > 0) continue;
      EXPECT_TRUE(recordFeedback([&] { drawSphere(50, stacks, slices); }).empty())
          << stacks << " x " << slices;
    }
  }
}

// The first vertex shows both offsets at once: the pole (0, 10, 0) moved by (100, 50, 20) lands at
// (100, 60, 20), and its texture corner (1, 1) scrolled by (0.25, 0.5) becomes (1.25, 1.5).
TEST_F(Shapes, SphereAtMovesTheSphereScrollsItsTextureAndRestoresBothMatrices) {
  const GLuint texture = solidTexture(1, 2, 3);
  // The scroll goes through the texture matrix, which shows up in feedback only while this texture
  // is enabled.
  glEnable(GL_TEXTURE_2D);
  Primitives p = recordFeedback(
      [&] { drawSphereAt(100, 50, 20, 10, 2, 4, static_cast<int>(texture), 0.25f, 0.5f); });
  std::vector<FbVertex> v = shapetest::quadsOf(p);
  ASSERT_EQ(v.size(), 32u);
  expectVertices({v[0]}, {{100, 60, 20, 1.25f, 1.5f}});
  EXPECT_EQ(boundTexture(), static_cast<GLint>(texture));

  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  // GL matrices are stored by columns, so elements 12 to 14 hold the translation. The fixture
  // loaded identity into both matrices, so zeros here mean that the move and the scroll were
  // undone.
  GLfloat m[16];
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  EXPECT_EQ(m[12], 0.0f);
  EXPECT_EQ(m[13], 0.0f);
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[12], 0.0f);
  EXPECT_EQ(m[13], 0.0f);
  EXPECT_EQ(m[14], 0.0f);
}

// --- billboard and boxes ---------------------------------------------------------

TEST_F(Shapes, BillboardTurnsItsQuadAboutItsCentre) {
  // Half extents are 20 and 10. A turn of 90 degrees maps an offset (x, y) to (-y, x), so the
  // first corner (-20, -10) becomes (10, -20), which is (110, 30) around the centre (100, 50).
  Primitives p = recordFeedback([] { drawBillboard(100, 50, 40, 20, 30, 90); });
  expectVertices(
      shapetest::quadsOf(p),
      {{110, 30, 30, 0, 0}, {110, 70, 30, 1, 0}, {90, 70, 30, 1, 1}, {90, 30, 30, 0, 1}});
}

// The first three faces (low z, low y, low x) start at the low corner and the last three (high x,
// high y, high z) at the high corner. Each starts at texture (0, 0) and runs through (1, 0), (1,
// 1) and (0, 1).
TEST_F(Shapes, BoxFacesComeInTheirOrderWithUnitTextureCorners) {
  Primitives p = recordFeedback([] { drawBox(10, 20, 30, 40, 50, 60); });
  const float x0 = 10, y0 = 20, z0 = 30, x1 = 50, y1 = 70, z1 = 90;
  expectVertices(shapetest::quadsOf(p),
                 {
                     {x0, y0, z0, 0, 0}, {x1, y0, z0, 1, 0}, {x1, y1, z0, 1, 1}, {x0, y1, z0, 0, 1},
                     {x0, y0, z0, 0, 0}, {x1, y0, z0, 1, 0}, {x1, y0, z1, 1, 1}, {x0, y0, z1, 0, 1},
                     {x0, y0, z0, 0, 0}, {x0, y0, z1, 1, 0}, {x0, y1, z1, 1, 1}, {x0, y1, z0, 0, 1},
                     {x1, y1, z1, 0, 0}, {x1, y1, z0, 1, 0}, {x1, y0, z0, 1, 1}, {x1, y0, z1, 0, 1},
                     {x1, y1, z1, 0, 0}, {x0, y1, z1, 1, 0}, {x0, y1, z0, 1, 1}, {x1, y1, z0, 0, 1},
                     {x1, y1, z1, 0, 0}, {x1, y0, z1, 1, 0}, {x0, y0, z1, 1, 1}, {x0, y1, z1, 0, 1},
                 });
}

// The low corner is the centre less half of each size: 100 - 20 = 80, 50 - 10 = 40 and 0 - 30 =
// -30.
TEST_F(Shapes, CentredBoxIsTheBoxAtItsLowCorner) {
  Primitives centred = recordFeedback([] { drawBoxCentred(100, 50, 0, 40, 20, 60); });
  Primitives corner = recordFeedback([] { drawBox(80, 40, -30, 40, 20, 60); });
  expectSamePlaces(shapetest::quadsOf(centred), shapetest::quadsOf(corner));
}

// Every shape with an optional texture keeps the binding for -1 and binds any other name.
TEST_F(Shapes, OptionalTextureKeepsTheBindingForMinusOne) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers. This brings shapes
    // with different parameter lists under one signature that varies only the texture.
    void (*draw)(int texture);
  };
  const Case cases[] = {
      {"billboard", [](int t) { drawBillboard(0, 0, 10, 10, 0, 0, t); }},
      {"box", [](int t) { drawBox(0, 0, 0, 10, 10, 10, t); }},
      {"centred box", [](int t) { drawBoxCentred(0, 0, 0, 10, 10, 10, t); }},
      {"rounded rect", [](int t) { drawRoundedRect(0, 0, 0, 10, 10, 0.5f, 4, t); }},
      {"rounded rect arrays", [](int t) { drawRoundedRectArrays(0, 0, 0, 10, 10, 0.5f, 4, t); }},
  };
  const GLuint kept = newTexture(), given = newTexture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebound for each case, because the previous one ends with the other name bound and would
    // otherwise spoil the check for -1.
    glBindTexture(GL_TEXTURE_2D, kept);
    c.draw(-1);
    EXPECT_EQ(boundTexture(), static_cast<GLint>(kept));
    c.draw(static_cast<int>(given));
    EXPECT_EQ(boundTexture(), static_cast<GLint>(given));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing itself is left alone";
  }
}

// --- sky box ---------------------------------------------------------------------

class SkyboxTest : public Shapes {
 protected:
  void SetUp() override {
    // Must run first: it makes the GL context current, and the texture uploads below are GL calls.
    Shapes::SetUp();
    // Six different colours, so that one pixel read back is enough to tell which face was drawn
    // there.
    const unsigned char colours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                         {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    for (int i = 0; i < 6; ++i) {
      sky_.faceTextures[i] =
          static_cast<int>(solidTexture(colours[i][0], colours[i][1], colours[i][2]));
    }
    // Counts of quarter turns. All four values from 0 to 3 occur, so each rotation of the texture
    // is present in the box.
    const int8_t turns[6] = {3, 0, 2, 1, 0, 1};
    for (int i = 0; i < 6; ++i) sky_.faceTurns[i] = turns[i];
  }
  Skybox sky_;
};

TEST_F(SkyboxTest, FacesAreMirroredThroughTheOriginAndTurnTheirTextures) {
  // Without an enabled, complete texture the quarter turns would be missing from the fed-back
  // coordinates.
  glEnable(GL_TEXTURE_2D);
  Primitives p = recordFeedback([&] { drawSkybox(sky_, 100, 0); });
  std::vector<FbVertex> v = shapetest::quadsOf(p);
  ASSERT_EQ(v.size(), 24u);
  // First face (texture 2, two quarter turns): the z = -s face, seen at z = +s after the
  // scale by -1; texture (s, t) turned by 180 degrees becomes (-s, -t).
  std::vector<FbVertex> first(v.begin(), v.begin() + 4);
  expectVertices(first, {{100, 100, 100, -1, 0},
                         {-100, 100, 100, 0, 0},
                         {-100, -100, 100, 0, -1},
                         {100, -100, 100, -1, -1}});
  // Fourth face (texture 4, no turn): the x = +s face at x = -s, coordinates as listed.
  std::vector<FbVertex> fourth(v.begin() + 12, v.begin() + 16);
  expectVertices(fourth, {{-100, -100, -100, 0, 1},
                          {-100, -100, 100, 1, 1},
                          {-100, 100, 100, 1, 0},
                          {-100, 100, -100, 0, 0}});
  // Last face (texture 0, three quarter turns): (s, t) becomes (t, -s).
  std::vector<FbVertex> last(v.end() - 4, v.end());
  // Traced for the second corner: its listed (1, 0) turned by 270 degrees gives (0, -1).
  expectVertices(last, {{100, 100, -100, 0, 0},
                        {-100, 100, -100, 0, -1},
                        {-100, -100, -100, 1, -1},
                        {100, -100, -100, 1, 0}});
}

// The tolerance of 0.01 is narrow enough to tell the two scales apart. If 3.14 were taken as
// radians, it would fall about 0.0016 short of a half turn and shift a corner at distance 100 by
// about 0.16.
TEST_F(SkyboxTest, HeadingTurnsTheBoxAboutY) {
  // Half a turn (6.28 is a full one here) brings the first face's corner (s, s, s) to (-s, s, -s).
  Primitives p = recordFeedback([&] { drawSkybox(sky_, 100, 3.14f); });
  std::vector<FbVertex> v = shapetest::quadsOf(p);
  ASSERT_EQ(v.size(), 24u);
  EXPECT_NEAR(v[0].x, -100, 1e-2);
  EXPECT_NEAR(v[0].y, 100, 1e-2);
  EXPECT_NEAR(v[0].z, -100, 1e-2);
}

TEST_F(SkyboxTest, LeavesDepthOnNearestFiltersAndTheLastFacesTurn) {
  // Depth test, depth mask and shading start at the opposite of what is expected, so the checks
  // can pass only if drawSkybox sets them itself.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glShadeModel(GL_SMOOTH);
  drawSkybox(sky_, 100, 0);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_TRUE(mask);
  GLint shade = 0, mode = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_FLAT);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  // Face 0 is drawn last, so its texture stays bound. This has to be read before the loop below,
  // which binds each texture in turn.
  EXPECT_EQ(boundTexture(), sky_.faceTextures[0]);
  // Filters belong to the texture object, so each one must be bound to be asked. solidTexture sets
  // only the minifying filter; the magnifying one is linear by default and becomes nearest through
  // drawSkybox.
  for (int i = 0; i < 6; ++i) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(sky_.faceTextures[i]));
    GLint minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, GL_NEAREST) << i;
    EXPECT_EQ(magFilter, GL_NEAREST) << i;
  }
  GLfloat m[16];
  // The turn is not undone after the last face. Elements 0 and 1 are the cosine and sine of 270
  // degrees, 0 and -1. The next test starts clean because setPixelProjection reloads the texture
  // matrix.
  glGetFloatv(GL_TEXTURE_MATRIX, m);  // face 0 turns three quarters: 270 degrees
  EXPECT_NEAR(m[0], 0, 1e-6);
  EXPECT_NEAR(m[1], -1, 1e-6);
}

TEST_F(SkyboxTest, EachFaceShowsItsOwnTexture) {
  // Looking down -z from the centre; with heading 0 the scale by -1 puts face 0 in front,
  // with half a turn face 2 (its opposite).
  glMatrixMode(GL_PROJECTION);
  // gluPerspective multiplies the current matrix, so the fixture's orthographic projection has to
  // be cleared first.
  glLoadIdentity();
  gluPerspective(45, 1024.0 / 768.0, 1, 1000);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_TEXTURE_2D);
  // Takes the texel colour as it is, without mixing in the current colour, so the pixel can be
  // compared exactly.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  struct Case {
    float heading;
    unsigned char r, g, b;
  };
  for (const Case& c : {Case{0, 255, 0, 0}, Case{3.14f, 0, 0, 255}}) {
    // Both boxes put their front face at the same distance. Without clearing the depth, the first
    // box's values could reject the second one's fragments and leave the old colour in place.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawSkybox(sky_, 100, c.heading);
    // Starts at a value that matches none of the wanted channels, so a read that writes nothing
    // can't pass.
    unsigned char pixel[3] = {1, 1, 1};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The middle of the 1024 x 768 viewport, where the view axis meets the face in front.
    glReadPixels(512, 384, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], c.r) << c.heading;
    EXPECT_EQ(pixel[1], c.g) << c.heading;
    EXPECT_EQ(pixel[2], c.b) << c.heading;
  }
}

// --- rounded rectangles ------------------------------------------------------------

std::vector<FbVertex> roundedRectStrip(float cx, float cy, float z, float w, float h,
                                       float roundness, int segments) {
  // Works only if the shape emits a single quad strip and nothing else, because quadStripOf joins
  // all the recorded triangles into one run.
  return shapetest::quadStripOf(
      recordFeedback([&] { drawRoundedRect(cx, cy, z, w, h, roundness, segments); }));
}

TEST_F(Shapes, RoundedRectWithOneSegmentRunsLeftCornersMiddleRightCorners) {
  // hw 20, hh 10, r 5, corner centres 15 and 5 from the middle.
  std::vector<FbVertex> v = roundedRectStrip(100, 50, 5, 40, 20, 0.5f, 1);
  // With one segment each corner has two columns, at its start and its end. The middle repeats the
  // columns at x = 85 and x = 115, which leaves quads of zero width between the sections. Texture
  // coordinates follow position across the whole rectangle: x = 85 gives s = (85 - 80) / 40 =
  // 0.125, and y = 55 gives t = (55 - 40) / 20 = 0.75.
  expectVertices(v, {{80, 55, 5, 0, 0.75f},
                     {80, 45, 5, 0, 0.25f},
                     {85, 60, 5, 0.125f, 1},
                     {85, 40, 5, 0.125f, 0},
                     {85, 60, 5, 0.125f, 1},
                     {85, 40, 5, 0.125f, 0},
                     {115, 60, 5, 0.875f, 1},
                     {115, 40, 5, 0.875f, 0},
                     {115, 60, 5, 0.875f, 1},
                     {115, 40, 5, 0.875f, 0},
                     {120, 55, 5, 1, 0.75f},
                     {120, 45, 5, 1, 0.25f}});
}

TEST_F(Shapes, RoundedRectVertexCountFollowsSegmentsUpToThirty) {
  struct Case {
    int segments;
    size_t vertices;
  };
  // The count is 4n + 8: two columns for the middle and n + 1 for each end, with two vertices per
  // column. n = 3 gives 20 and n = 30 gives 128; 40 segments give 128 too because of the limit.
  for (const Case& c : {Case{1, 12}, Case{3, 20}, Case{30, 128}, Case{40, 128}}) {
    std::vector<FbVertex> v = roundedRectStrip(0, 0, 0, 200, 100, 0.3f, c.segments);
    EXPECT_EQ(v.size(), c.vertices) << c.segments;
    // Compares each column with the one before it. Equal x is allowed, since the columns where the
    // sections meet are repeated.
    for (size_t i = 2; i < v.size(); i += 2) {
      EXPECT_GE(v[i].x, v[i - 2].x - 1e-3f) << "strip runs left to right, pair " << i / 2;
      EXPECT_NEAR(v[i].x, v[i + 1].x, 1e-3f) << "each pair is one column";
    }
  }
}

TEST_F(Shapes, RoundedRectCornersCollapseAtRoundnessZeroAndMiddleAtOne) {
  for (const FbVertex& q : roundedRectStrip(0, 0, 0, 200, 100, 0, 6)) {
    EXPECT_TRUE(near(std::fabs(q.x), 100) && near(std::fabs(q.y), 50))
        << q.x << ", " << q.y << " is not a corner";
  }
  // In a square of side 100 the radius reaches the full half side, 50, so the left and right
  // corner centres all move to x = 0.
  std::vector<FbVertex> v = roundedRectStrip(0, 0, 0, 100, 100, 1, 6);
  // The left end takes n + 1 = 7 columns of two vertices, so the middle section occupies vertices
  // 14 to 17.
  const size_t middle = 2 * (6 + 1);
  for (size_t i = middle; i < middle + 4; ++i) EXPECT_NEAR(v[i].x, 0, 1e-3) << i;
  for (const FbVertex& q : v) EXPECT_NEAR(std::hypot(q.x, q.y), 50, 2e-3) << "a circle";
}

TEST_F(Shapes, RoundedRectOfZeroWidthOrHeightDrawsAndBindsNothing) {
  const GLuint kept = newTexture(), given = newTexture();
  glBindTexture(GL_TEXTURE_2D, kept);
  // Both functions share one type, which lets them sit in one list. A call through a pointer has
  // no default arguments, so the texture is always passed.
  for (auto draw : {drawRoundedRect, drawRoundedRectArrays}) {
    EXPECT_TRUE(recordFeedback([&] { draw(0, 0, 0, 0, 50, 0.5f, 4, given); }).empty());
    EXPECT_TRUE(recordFeedback([&] { draw(0, 0, 0, 50, 0, 0.5f, 4, given); }).empty());
    // The calls were given another texture, so finding the old one still bound shows that they
    // returned before binding.
    EXPECT_EQ(boundTexture(), static_cast<GLint>(kept));
  }
}

// Zero segments would leave no step to divide the corner arc by; the result must equal the
// 12-vertex strip of one segment.
TEST_F(Shapes, RoundedRectWithoutSegmentsDrawsAsOneSegment) {
  std::vector<FbVertex> none = roundedRectStrip(0, 0, 0, 200, 100, 0.5f, 0);
  std::vector<FbVertex> one = roundedRectStrip(0, 0, 0, 200, 100, 0.5f, 1);
  expectSamePlaces(none, one);
}

TEST_F(Shapes, RoundedRectArraysDrawTheSameStripAndDisableTheirArrays) {
  struct Case {
    float cx, cy, z, w, h, roundness;
    int segments;
  };
  // The cases cover the smallest segment count, full roundness on a tall shape away from the
  // origin, and a count above the limit of 30.
  for (const Case& c : {Case{0, 0, 0, 200, 100, 0.5f, 1}, Case{-50, 20, 30, 80, 160, 1, 7},
                        Case{10, 10, -5, 300, 40, 0.2f, 40}}) {
    SCOPED_TRACE(c.segments);
    std::vector<FbVertex> immediate =
        roundedRectStrip(c.cx, c.cy, c.z, c.w, c.h, c.roundness, c.segments);
    std::vector<FbVertex> arrays = shapetest::quadStripOf(recordFeedback(
        [&] { drawRoundedRectArrays(c.cx, c.cy, c.z, c.w, c.h, c.roundness, c.segments); }));
    expectSamePlaces(arrays, immediate);
    // An array left enabled would make later array draws read through a pointer set for this
    // shape.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  }
}

// --- rounded slab ------------------------------------------------------------------

// The slab's pieces in drawing order, split from its triangles.
struct SlabPieces {
  std::vector<FbVertex> back, front, sides;
  std::vector<FbVertex> edges[4];  // top left, top right, bottom right, bottom left
};

// Records a 40 x 20 x 10 slab and cuts the triangle list by position, which relies on the drawing
// order back, front, sides, edges. The texture arguments of -1 leave the current binding alone.
SlabPieces recordSlab(float x, float y, float z, float turnX, float turnY, float turnZ) {
  const int n = 2;  // faces: 4n + 8 = 16 strip vertices, 14 triangles; edges 2n triangles
  Primitives p = recordFeedback(
      [&] { drawRoundedSlab(x, y, z, 40, 20, 10, 0.5f, n, turnX, turnY, turnZ, -1, -1); });
  SlabPieces pieces;
  // With n = 2 the total is 14 + 14 + 8 + 16 = 52 triangles. A fatal assertion can't be used in a
  // function that returns a value, so a wrong count is reported here and empty pieces are returned
  // instead of slicing out of range.
  EXPECT_EQ(p.size(), 14u + 14u + 8u + 4u * 2 * n);
  if (p.size() != 14u + 14u + 8u + 4u * 2 * n) return pieces;
  auto slice = [&](size_t from, size_t count) {
    return Primitives(p.begin() + from, p.begin() + from + count);
  };
  pieces.back = shapetest::quadStripOf(slice(0, 14));
  pieces.front = shapetest::quadStripOf(slice(14, 14));
  pieces.sides = shapetest::quadsOf(slice(28, 8));
  // The edges begin after 14 + 14 + 8 = 36 triangles and take 2n = 4 each, so edge e starts at 36
  // + 4e and the last one ends at 52.
  for (int e = 0; e < 4; ++e) pieces.edges[e] = shapetest::quadStripOf(slice(36 + 4 * e, 4));
  return pieces;
}

// The z argument is the plane of the front face; the back lies one depth behind it. The flat sides
// span only the distance between the corner arcs, x from 85 to 115 and y from 45 to 55, and the
// four edge strips fill the gaps.
TEST_F(Shapes, RoundedSlabHasTwoFacesFourSidesAndFourRoundedEdges) {
  // w 40, h 20, d 10, roundness 0.5: hw 20, hh 10, r 5, ax 15, ay 5; faces at z 20 and 30.
  SlabPieces s = recordSlab(100, 50, 30, 0, 0, 0);
  for (const FbVertex& q : s.back) EXPECT_NEAR(q.z, 20, 2e-3);
  for (const FbVertex& q : s.front) EXPECT_NEAR(q.z, 30, 2e-3);
  EXPECT_NEAR(s.front[0].x, 80, 2e-3);  // the face strips are the rounded rectangle's
  EXPECT_NEAR(s.front[0].y, 55, 2e-3);
  ASSERT_EQ(s.sides.size(), 16u);
  expectVertices(
      std::vector<FbVertex>(s.sides.begin(), s.sides.begin() + 4),
      {{85, 40, 20, 0, 0}, {115, 40, 20, 1, 0}, {115, 40, 30, 1, 1}, {85, 40, 30, 0, 1}});
  expectVertices(std::vector<FbVertex>(s.sides.begin() + 8, s.sides.begin() + 12),
                 {{80, 55, 20, 0, 0}, {80, 55, 30, 1, 0}, {80, 45, 30, 1, 1}, {80, 45, 20, 0, 1}});
  // Top-left edge: from the left side (angle 0) up to the top (angle pi/2); front vertex then
  // back vertex, the back one with the depth 10 as its s coordinate.
  expectVertices(s.edges[0],
                 {{80, 55, 30, 0, 0},
                  {80, 55, 20, 10, 0.5f},
                  {80 + 5 - 5 * std::cos(0.785398f), 55 + 5 * std::sin(0.785398f), 30, 0, 0.5f},
                  {80 + 5 - 5 * std::cos(0.785398f), 55 + 5 * std::sin(0.785398f), 20, 10, 1},
                  {85, 60, 30, 0, 1},
                  {85, 60, 20, 10, 1.5f}});
  // The other corners start where their angle does: top right at the top, bottom right at the
  // right side, bottom left at the left side.
  EXPECT_TRUE(near(s.edges[1][0].x, 115) && near(s.edges[1][0].y, 60));
  EXPECT_TRUE(near(s.edges[2][0].x, 115) && near(s.edges[2][0].y, 40));
  EXPECT_TRUE(near(s.edges[3][0].x, 80) && near(s.edges[3][0].y, 45));
  // The last vertex of an edge strip belongs to the back face at the arc's end, so this confirms
  // that the bottom right corner runs from the bottom to the right side.
  EXPECT_TRUE(near(s.edges[2].back().x, 120) && near(s.edges[2].back().y, 45));
}

TEST_F(Shapes, RoundedSlabTurnsAboutNegativeAxesInTheOrderXZY) {
  // The front strip's first vertex is (-hw, ay, d/2) = (-20, 5, 5) before the turns, and the
  // slab sits at (0, 0, -5).
  struct Case {
    float turnX, turnY, turnZ;
    float x, y, z;
  };
  // The last case fixes the order: (-20, 5, 5) turned about -y is (-5, 5, -20), then about -z (5,
  // 5, -20), then about -x (5, -20, -5), and the slab's place at z = -5 gives (5, -20, -10).
  // Another order would end elsewhere.
  const Case cases[] = {
      {90, 0, 0, -20, 5, -10},    // about -x: (x, y, z) -> (x, z, -y)
      {0, 90, 0, -5, 5, -25},     // about -y: (x, y, z) -> (-z, y, x)
      {0, 0, 90, 5, 20, 0},       // about -z: (x, y, z) -> (y, -x, z)
      {90, 90, 90, 5, -20, -10},  // y first, then z, then x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.turnX) + " " + std::to_string(c.turnY) + " " +
                 std::to_string(c.turnZ));
    SlabPieces s = recordSlab(0, 0, 0, c.turnX, c.turnY, c.turnZ);
    // Stops here when recordSlab returned empty pieces, before the first vertex is read.
    ASSERT_FALSE(s.front.empty());
    EXPECT_NEAR(s.front[0].x, c.x, 2e-3);
    EXPECT_NEAR(s.front[0].y, c.y, 2e-3);
    EXPECT_NEAR(s.front[0].z, c.z, 2e-3);
  }
}

TEST_F(Shapes, RoundedSlabBindsTheFrontThenTheOtherTexture) {
  const GLuint front = newTexture(), other = newTexture();
  drawRoundedSlab(0, 0, 0, 40, 20, 10, 0.5f, 2, 0, 0, 0, static_cast<int>(front),
                  static_cast<int>(other));
  EXPECT_EQ(boundTexture(), static_cast<GLint>(other)) << "the sides and edges come last";
  // Starts with the other texture still bound from the first call, so ending on the front's name
  // shows that the front was bound again.
  drawRoundedSlab(0, 0, 0, 40, 20, 10, 0.5f, 2, 0, 0, 0, static_cast<int>(front), -1);
  EXPECT_EQ(boundTexture(), static_cast<GLint>(front)) << "-1 keeps the front's binding";
}

// --- pole marker -------------------------------------------------------------------

class PoleMarkerTest : public Shapes {
 protected:
  void SetUp() override {
    Shapes::SetUp();
    marker_.baseTexture = static_cast<int>(newTexture());
    marker_.poleTexture = static_cast<int>(newTexture());
    // Each slot holds a recognisable name rather than a loaded texture, so a frame index can be
    // recovered from the binding by subtracting 1000.
    for (int i = 0; i < kPoleMarkerMaxFrames; ++i) marker_.frames[i] = 1000 + i;
    marker_.setFrames("flag", 4);
  }
  // The frame index shown at counter: the flag's texture is the last one bound.
  int shownFrame(int animation, int counter) {
    drawPoleMarker(marker_, 100, 50, 10, 16, 0.25f, animation, counter);
    return boundTexture() - 1000;
  }
  PoleMarker marker_;
};

TEST_F(PoleMarkerTest, DrawsBasePoleAndFlagAtTheirPlaces) {
  // size 16: half 2, pole at x 100.6, from y 58 up by 16 * 8 * 0.25 * 2.9 = 92.8; flag side 22.4.
  Primitives p = recordFeedback([&] { drawPoleMarker(marker_, 100, 50, 10, 16, 0.25f, 1, 0); });
  // The base is 16 wide around (100, 50), so its upper edge, where the pole starts, is at 50 + 8 =
  // 58. The flag is centred on the pole's top at 150.8, with a half side of 11.2. The pole's
  // texture t ends at 0.25, the same factor that scales its height.
  const float top = 58 + 92.8f;
  expectVertices(shapetest::quadsOf(p), {{92, 42, 10, 0, 0},
                                         {108, 42, 10, 1, 0},
                                         {108, 58, 10, 1, 1},
                                         {92, 58, 10, 0, 1},
                                         {98.6f, 58, 10, 0, 0},
                                         {102.6f, 58, 10, 1, 0},
                                         {102.6f, top, 10, 1, 0.25f},
                                         {98.6f, top, 10, 0, 0.25f},
                                         {100.6f - 11.2f, top - 11.2f, 10, 0, 0},
                                         {100.6f + 11.2f, top - 11.2f, 10, 1, 0},
                                         {100.6f + 11.2f, top + 11.2f, 10, 1, 1},
                                         {100.6f - 11.2f, top + 11.2f, 10, 0, 1}});
}

TEST_F(PoleMarkerTest, LeavesAlphaTestOffAndDepthTestOn) {
  // Both switches start opposite to the expected result, so the drawing itself has to change them.
  glEnable(GL_ALPHA_TEST);
  glDisable(GL_DEPTH_TEST);
  drawPoleMarker(marker_, 100, 50, 10, 16, 0.25f, 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint func = 0;
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
  // The default function is GL_ALWAYS, so finding GL_GREATER shows that the alpha test was
  // configured for the drawing even though it is off afterwards.
  EXPECT_EQ(func, GL_GREATER);
}

TEST_F(PoleMarkerTest, AnimationZeroShowsNoFlag) {
  Primitives p = recordFeedback([&] { drawPoleMarker(marker_, 100, 50, 10, 16, 0.25f, 0, 2); });
  // Two quads arrive as four triangles; a flag would add two more.
  EXPECT_EQ(p.size(), 4u);  // base and pole
  EXPECT_EQ(boundTexture(), marker_.poleTexture);
}

TEST_F(PoleMarkerTest, FramesLoopOrGoBackAndForth) {
  // Four frames back and forth repeat every 2 * 4 - 2 = 6 steps, because the end frames are not
  // shown twice in a row. Counter 7 is therefore step 1 again.
  const int backAndForth[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3};
  for (int counter = 0; counter < 10; ++counter) {
    EXPECT_EQ(shownFrame(2, counter), backAndForth[counter]) << "counter " << counter;
    EXPECT_EQ(shownFrame(1, counter), counter % 4) << "counter " << counter;
  }
}

TEST_F(PoleMarkerTest, OddFrameCountsAndCountersStayWithinTheFrames) {
  marker_.frameCount = 1;
  // With one frame the period 2n - 2 would be 0, and a remainder by zero is undefined, so this
  // count needs its own handling.
  EXPECT_EQ(shownFrame(2, 5), 0) << "one frame back and forth";
  marker_.frameCount = 60;
  // The count is limited to the array's size before wrapping: 55 modulo 50 is 5.
  EXPECT_EQ(shownFrame(1, 55), 5) << "only 50 frames exist";
  marker_.frameCount = 4;
  // In C++ -1 % 4 is -1, which would index before the array; the counter has to wrap to 3 instead.
  // Back and forth, -1 wraps to step 5 of 6, which is frame 1 on the way back.
  EXPECT_EQ(shownFrame(1, -1), 3) << "negative counters count back";
  EXPECT_EQ(shownFrame(2, -1), 1);
  marker_.frameCount = 0;
  EXPECT_EQ(recordFeedback([&] { drawPoleMarker(marker_, 100, 50, 10, 16, 0.25f, 1, 3); }).size(),
            4u)
      << "no frames, no flag";
}

// Uses no fixture, so no GL context is prepared for it. The file name is the prefix, the number
// without padding, and the extension.
TEST(PoleMarkerFrames, SetFramesSetsTheCountAndFileNamesCountFromOne) {
  PoleMarker marker{};
  marker.setFrames("Images/flag", 12);
  EXPECT_EQ(marker.frameCount, 12);
  EXPECT_EQ(poleFrameFileName("Images/flag", 1), "Images/flag1.bmp");
  EXPECT_EQ(poleFrameFileName("f", 12), "f12.bmp");
}

}  // namespace
