// Test helper for the 3D toolkit's drawing: runs drawing code in OpenGL
// feedback mode (GL_3D_COLOR_TEXTURE, see tests/support/gl_feedback.h) under a
// known pixel-exact projection and hands back what it emitted in object
// coordinates, with colours and texture coordinates.
//
// The projection (viewport 1024 x 768, glOrtho(-512, 512, -384, 384, -1000,
// 1000), identity model-view) maps object (x, y, z) to window
// (x + 512, y + 384, (1 - z / 1000) / 2), which recordFeedback undoes.
// quadsOf, quadStripOf and fanOf join Mesa's triangles back into the vertex
// order that was submitted (a quad a b c d becomes a b d + b c d; quad k of a
// strip is submitted as v2k+2, v2k, v2k+1, v2k+3). Needs a current GL context.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/support/gl_feedback.h"
#include "tests/support/test_support.h"

namespace shapetest {

struct FbVertex {
  float x, y, z;
  float r, g, b, a;
  float s, t;
};

enum class FbKind { kPoint, kLine, kPolygon };

struct FbPrimitive {
  FbKind kind;
  std::vector<FbVertex> v;
};

using Primitives = std::vector<FbPrimitive>;

constexpr float kHalfWidth = 512, kHalfHeight = 384, kDepth = 1000;

// Viewport and projection of the helper; identity model-view and texture matrices.
inline void setPixelProjection() {
  glViewport(0, 0, 1024, 768);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-kHalfWidth, kHalfWidth, -kHalfHeight, kHalfHeight, -kDepth, kDepth);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// One fed-back vertex: x y z, r g b a, s t r q.
inline FbVertex readVertex(const GLfloat* f) {
  FbVertex v;
  v.x = f[0] - kHalfWidth;
  v.y = f[1] - kHalfHeight;
  v.z = kDepth * (1 - 2 * f[2]);
  v.r = f[3];
  v.g = f[4];
  v.b = f[5];
  v.a = f[6];
  const float q = f[10] != 0 ? f[10] : 1;
  v.s = f[7] / q;
  v.t = f[8] / q;
  return v;
}

// Runs draw in feedback mode and returns its points, lines and polygons in the order emitted.
inline Primitives recordFeedback(const std::function<void()>& draw) {
  constexpr int kValues = glfeedback::vertexValues(GL_3D_COLOR_TEXTURE);
  Primitives out;
  const bool complete = glfeedback::capture(
      GL_3D_COLOR_TEXTURE, draw, [&](GLint token, int count, const GLfloat* vertices) {
        FbPrimitive p;
        if (token == GL_POINT_TOKEN) {
          p.kind = FbKind::kPoint;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
          p.kind = FbKind::kLine;
        } else if (token == GL_POLYGON_TOKEN) {
          p.kind = FbKind::kPolygon;
        } else {
          return;  // bitmap and pixel rectangles; none is expected
        }
        for (int k = 0; k < count; ++k) p.v.push_back(readVertex(vertices + kValues * k));
        out.push_back(p);
      });
  EXPECT_TRUE(complete) << "feedback buffer overflow";
  return out;
}

inline bool near(float a, float b, float tolerance = 2e-3f) {
  return std::fabs(a - b) <= tolerance;
}

inline bool samePlace(const FbVertex& a, const FbVertex& b) {
  return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}

// Count of primitives of one kind.
inline int countOf(const Primitives& p, FbKind kind) {
  int n = 0;
  for (const FbPrimitive& q : p) n += q.kind == kind ? 1 : 0;
  return n;
}

// The submitted vertices of a run of GL_QUADS (every primitive a triangle).
inline std::vector<FbVertex> quadsOf(const Primitives& p) {
  std::vector<FbVertex> out;
  EXPECT_EQ(p.size() % 2, 0u) << "quads arrive as triangle pairs";
  for (size_t i = 0; i + 1 < p.size(); i += 2) {
    const std::vector<FbVertex>& t1 = p[i].v;
    const std::vector<FbVertex>& t2 = p[i + 1].v;
    EXPECT_TRUE(t1.size() == 3 && t2.size() == 3 && samePlace(t1[1], t2[0]) &&
                samePlace(t1[2], t2[2]))
        << "unexpected quad split at triangle " << i;
    out.insert(out.end(), {t1[0], t1[1], t2[1], t1[2]});
  }
  return out;
}

// The submitted vertices of one GL_QUAD_STRIP.
inline std::vector<FbVertex> quadStripOf(const Primitives& p) {
  std::vector<FbVertex> out;
  EXPECT_EQ(p.size() % 2, 0u) << "strip quads arrive as triangle pairs";
  for (size_t i = 0; i + 1 < p.size(); i += 2) {
    const std::vector<FbVertex>& t1 = p[i].v;      // v2k+2, v2k, v2k+3
    const std::vector<FbVertex>& t2 = p[i + 1].v;  // v2k, v2k+1, v2k+3
    EXPECT_TRUE(t1.size() == 3 && t2.size() == 3 && samePlace(t1[1], t2[0]) &&
                samePlace(t1[2], t2[2]))
        << "unexpected strip split at triangle " << i;
    if (i == 0) out.insert(out.end(), {t1[1], t2[1]});
    out.insert(out.end(), {t1[0], t1[2]});
  }
  return out;
}

// The submitted vertices of one GL_TRIANGLE_FAN.
inline std::vector<FbVertex> fanOf(const Primitives& p) {
  std::vector<FbVertex> out;
  for (size_t i = 0; i < p.size(); ++i) {
    if (i == 0) out.insert(out.end(), {p[0].v[0], p[0].v[1]});
    out.push_back(p[i].v[2]);
  }
  return out;
}

// A fixture with a current context, the helper's projection and plain state.
class FeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureGlContext();
    setPixelProjection();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(1, 1, 1, 1);
    glLineWidth(1);
    glPointSize(1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glShadeModel(GL_SMOOTH);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "model-view pushes and pops must match";
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "texture matrix pushes and pops must match";
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "projection pushes and pops must match";
  }
};

}  // namespace shapetest
