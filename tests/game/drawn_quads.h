// Test helper: records what a piece of drawing code emits, through OpenGL
// feedback mode, as the quads it drew (window coordinates, colour of the first
// vertex). Mesa reports each quad as two triangles sharing two vertices; those
// pairs are joined back into one quad. A triangle with no such partner (a quad
// cut by the viewport edge) is kept as a piece on its own, flagged `piece`.
#pragma once

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/support/gl_feedback.h"

namespace gametest {

struct DrawnQuad {
  float left, right, bottom, top;
  float red, green, blue;
  bool piece = false;
  float width() const { return right - left; }
  float height() const { return top - bottom; }
  float centreX() const { return 0.5f * (left + right); }
  float centreY() const { return 0.5f * (bottom + top); }
};

struct FeedbackVertex {
  float x, y, red, green, blue;
};
using FeedbackTriangle = std::vector<FeedbackVertex>;

inline bool sameVertex(const FeedbackVertex& a, const FeedbackVertex& b) {
  return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
}

inline int sharedVertices(const FeedbackTriangle& a, const FeedbackTriangle& b) {
  int shared = 0;
  for (const FeedbackVertex& va : a) {
    for (const FeedbackVertex& vb : b) {
      if (sameVertex(va, vb)) {
        ++shared;
        break;
      }
    }
  }
  return shared;
}

inline DrawnQuad boundsOf(const std::vector<const FeedbackTriangle*>& triangles) {
  const FeedbackVertex& first = triangles.front()->front();
  DrawnQuad quad{first.x, first.x, first.y, first.y, first.red, first.green, first.blue};
  for (const FeedbackTriangle* triangle : triangles) {
    for (const FeedbackVertex& v : *triangle) {
      quad.left = std::fmin(quad.left, v.x);
      quad.right = std::fmax(quad.right, v.x);
      quad.bottom = std::fmin(quad.bottom, v.y);
      quad.top = std::fmax(quad.top, v.y);
    }
  }
  return quad;
}

// Runs draw in feedback mode and returns the quads it emitted, in order.
inline std::vector<DrawnQuad> recordQuads(const std::function<void()>& draw) {
  std::vector<FeedbackTriangle> triangles;
  glfeedback::capture(GL_3D_COLOR, draw, [&](GLint token, int count, const GLfloat* v) {
    if (token != GL_POLYGON_TOKEN) return;
    FeedbackTriangle polygon;
    for (int k = 0; k < count; ++k, v += glfeedback::vertexValues(GL_3D_COLOR)) {
      polygon.push_back({v[0], v[1], v[3], v[4], v[5]});  // x, y, r, g, b
    }
    triangles.push_back(polygon);
  });

  std::vector<DrawnQuad> quads;
  for (size_t t = 0; t < triangles.size();) {
    bool paired = t + 1 < triangles.size() && sharedVertices(triangles[t], triangles[t + 1]) >= 2;
    if (paired) {
      quads.push_back(boundsOf({&triangles[t], &triangles[t + 1]}));
      t += 2;
    } else {
      quads.push_back(boundsOf({&triangles[t]}));
      quads.back().piece = true;
      t += 1;
    }
  }
  return quads;
}

}  // namespace gametest
