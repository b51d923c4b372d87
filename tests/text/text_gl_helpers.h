// Helpers for the text tests: a font created once per test program from a
// Debian font file, GL feedback capture of the vertices a drawing produces, and
// FreeType's own rendering of a glyph to compare the font's glyphs against.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/gl_feedback.h"
#include "tests/support/test_support.h"
#include "text/font.h"
#include "text/font_private.h"  // FreeType, windows1252ToUnicode

namespace texttest {

using testsupport::kDejaVuSans;

// DejaVu Sans at size 60, created on first use in the shared GL context.
inline const Font& dejaVu60() {
  static Font font;
  static bool created = false;
  if (!created) {
    testsupport::ensureGlContext();
    createFont(font, kDejaVuSans, 60);
    created = true;
  }
  return font;
}

struct Point {
  float x;
  float y;
};

// Window coordinates of every polygon vertex draw() produces (feedback mode).
inline std::vector<Point> feedbackVertices(const std::function<void()>& draw) {
  std::vector<Point> vertices;
  glfeedback::capture(GL_2D, draw, [&](GLint, int count, const GLfloat* v) {
    for (int k = 0; k < count; ++k) vertices.push_back({v[2 * k], v[2 * k + 1]});
  });
  return vertices;
}

struct Box {
  float left = FLT_MAX;
  float bottom = FLT_MAX;
  float right = -FLT_MAX;
  float top = -FLT_MAX;
};

inline Box boundingBox(const std::vector<Point>& vertices) {
  Box box;
  for (const Point& v : vertices) {
    box.left = std::min(box.left, v.x);
    box.right = std::max(box.right, v.x);
    box.bottom = std::min(box.bottom, v.y);
    box.top = std::max(box.top, v.y);
  }
  return box;
}

// A glyph as FreeType renders it by itself: bitmap offsets, size, coverage
// (top row first, width bytes a row) and the pen advance in whole pixels.
struct ReferenceGlyph {
  int left;
  int top;
  int width;
  int rows;
  int advance;
  std::vector<unsigned char> coverage;
};

inline ReferenceGlyph referenceGlyph(FT_Face face, FT_ULong character) {
  FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_DEFAULT);
  FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  ReferenceGlyph glyph{face->glyph->bitmap_left,
                       face->glyph->bitmap_top,
                       static_cast<int>(bitmap.width),
                       static_cast<int>(bitmap.rows),
                       static_cast<int>(face->glyph->advance.x >> 6),
                       {}};
  for (unsigned int j = 0; j < bitmap.rows; ++j) {
    const unsigned char* row = bitmap.buffer + j * bitmap.pitch;
    glyph.coverage.insert(glyph.coverage.end(), row, row + bitmap.width);
  }
  return glyph;
}

// Level 0 of a texture as RGBA bytes, with its size.
struct TextureImage {
  int width;
  int height;
  std::vector<unsigned char> rgba;
};

inline TextureImage readTexture(GLuint texture) {
  TextureImage image{};
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
  image.rgba.resize(4 * static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  return image;
}

}  // namespace texttest
