// Test helpers for the sheet-text, tunnel and piano tests: the polygons a piece
// of drawing emits, captured through OpenGL feedback mode (GL_4D_COLOR_TEXTURE,
// see tests/support/gl_feedback.h) with window position, colour and texture
// coordinates per vertex, and those polygons joined back into the quads that
// were sent.
//
// quadsOf relies on Mesa's split of a quad v0 v1 v2 v3 into the triangles
// (v0, v1, v3) and (v1, v2, v3) and reports a failure when a pair does not fit
// it (for example a quad cut by the view volume).
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/support/gl_feedback.h"

namespace sheettexttest {

struct FeedbackVertex {
  float x, y, z;     // window coordinates
  float r, g, b, a;  // colour
  float s, t;        // texture coordinates
};
using FeedbackPolygon = std::vector<FeedbackVertex>;

// Every polygon draw() emits, in order (points, lines and the rest are skipped).
inline std::vector<FeedbackPolygon> feedbackPolygons(const std::function<void()>& draw) {
  constexpr int kValues = glfeedback::vertexValues(GL_4D_COLOR_TEXTURE);
  std::vector<FeedbackPolygon> polygons;
  const bool complete = glfeedback::capture(
      GL_4D_COLOR_TEXTURE, draw, [&](GLint token, int count, const GLfloat* vertices) {
        if (token != GL_POLYGON_TOKEN) return;
        FeedbackPolygon polygon;
        for (int k = 0; k < count; ++k) {
          const GLfloat* f = vertices + kValues * k;  // x y z w, r g b a, s t r q
          polygon.push_back({f[0], f[1], f[2], f[4], f[5], f[6], f[7], f[8], f[9]});
        }
        polygons.push_back(polygon);
      });
  EXPECT_TRUE(complete) << "feedback buffer overflow";
  return polygons;
}

inline bool samePosition(const FeedbackVertex& a, const FeedbackVertex& b) {
  return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f &&
         std::fabs(a.z - b.z) < 1e-5f;
}

// A quad as sent: its four vertices in the order of the glVertex calls.
struct FeedbackQuad {
  FeedbackVertex v[4];
};

// The quads behind pairs of triangles (see the file comment).
inline std::vector<FeedbackQuad> quadsOf(const std::vector<FeedbackPolygon>& polygons) {
  std::vector<FeedbackQuad> quads;
  if (polygons.size() % 2 != 0) ADD_FAILURE() << "odd number of triangles: " << polygons.size();
  for (size_t i = 0; i + 1 < polygons.size(); i += 2) {
    const FeedbackPolygon& first = polygons[i];
    const FeedbackPolygon& second = polygons[i + 1];
    if (first.size() != 3 || second.size() != 3 || !samePosition(first[1], second[0]) ||
        !samePosition(first[2], second[2])) {
      ADD_FAILURE() << "triangles " << i << " and " << i + 1 << " do not form a quad";
      continue;
    }
    quads.push_back({{first[0], first[1], second[1], first[2]}});
  }
  return quads;
}

inline std::vector<FeedbackQuad> feedbackQuads(const std::function<void()>& draw) {
  return quadsOf(feedbackPolygons(draw));
}

}  // namespace sheettexttest
