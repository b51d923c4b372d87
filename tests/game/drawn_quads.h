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
  static std::vector<GLfloat> buffer(1 << 21);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  GLint used = glRenderMode(GL_RENDER);

  std::vector<FeedbackTriangle> triangles;
  const int kVertexFloats = 7;  // x, y, z, r, g, b, a
  for (GLint i = 0; i < used;) {
    GLint token = static_cast<GLint>(buffer[i++]);
    if (token == GL_PASS_THROUGH_TOKEN) {
      ++i;
    } else if (token == GL_POLYGON_TOKEN) {
      GLint count = static_cast<GLint>(buffer[i++]);
      FeedbackTriangle polygon;
      for (GLint v = 0; v < count; ++v, i += kVertexFloats) {
        polygon.push_back({buffer[i], buffer[i + 1], buffer[i + 3], buffer[i + 4], buffer[i + 5]});
      }
      triangles.push_back(polygon);
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      i += 2 * kVertexFloats;
    } else {
      i += kVertexFloats;  // point, bitmap, draw-pixel and copy-pixel tokens
    }
  }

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
