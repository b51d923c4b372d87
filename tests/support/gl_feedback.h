// OpenGL feedback capture for the tests: runs a piece of drawing in feedback
// mode and hands each primitive it emitted to a callback, as its token and its
// vertices' values, which the caller turns into what its tests compare.
//
// What Mesa feeds back: polygons arrive as triangles (a quad a b c d as the
// triangles a b d, then b c d), and texture coordinates come after the texture
// matrix only while a complete texture is enabled. Needs a current GL context.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace glfeedback {

// Values per vertex that feedback of type writes in RGBA mode: GL_2D 2, GL_3D 3,
// GL_3D_COLOR 7 (x y z, r g b a), GL_3D_COLOR_TEXTURE 11 (x y z, r g b a, s t r q),
// GL_4D_COLOR_TEXTURE 12 (x y z w, r g b a, s t r q). Positions are window coordinates.
constexpr int vertexValues(GLenum type) {
  return type == GL_2D                 ? 2
         : type == GL_3D               ? 3
         : type == GL_3D_COLOR         ? 7
         : type == GL_3D_COLOR_TEXTURE ? 11
                                       : 12;  // GL_4D_COLOR_TEXTURE
}

// One primitive: its token (GL_POINT_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN,
// GL_POLYGON_TOKEN, GL_BITMAP_TOKEN, GL_DRAW_PIXEL_TOKEN or GL_COPY_PIXEL_TOKEN), its
// vertex count, and count * vertexValues(type) values, one vertex after the other.
using PrimitiveSink = std::function<void(GLint token, int count, const GLfloat* vertices)>;

// Runs draw in feedback mode of type and hands each primitive to sink in the order
// emitted; pass-through markers are skipped. False if the feedback buffer overflowed
// (nothing is handed on then). An unknown token fails the test and ends the walk.
inline bool capture(GLenum type, const std::function<void()>& draw, const PrimitiveSink& sink) {
  static std::vector<GLfloat> buffer(1 << 21);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), type, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint used = glRenderMode(GL_RENDER);
  const int values = vertexValues(type);
  for (GLint i = 0; i < used;) {
    const GLint token = static_cast<GLint>(buffer[i++]);
    int count = 0;
    switch (token) {
      case GL_PASS_THROUGH_TOKEN: ++i; continue;
      case GL_POLYGON_TOKEN: count = static_cast<int>(buffer[i++]); break;
      case GL_LINE_TOKEN:
      case GL_LINE_RESET_TOKEN: count = 2; break;
      case GL_POINT_TOKEN:
      case GL_BITMAP_TOKEN:
      case GL_DRAW_PIXEL_TOKEN:
      case GL_COPY_PIXEL_TOKEN: count = 1; break;
      default: ADD_FAILURE() << "unknown feedback token " << token; return true;
    }
    sink(token, count, &buffer[i]);
    i += count * values;
  }
  return used >= 0;
}

}  // namespace glfeedback
