// Seams of the fonts for tests: the glyphs of a font built all at once, and a
// glyph bitmap's texture with its layout, to compare with what drawing makes.
// Failures: createGlyphLists throws std::runtime_error as createFont does on a
// glyph FreeType cannot load; nothing else here fails or is fatal.
// Depends on: text/font_private.h (FreeType 2), OpenGL 1.1.
#pragma once

#include <GL/gl.h>

#include "text/font.h"
#include "text/font_private.h"

// Reserves the lists and 255 textures, then builds the glyphs of codes 10 to 254
// at once (each marked made), each as makeGlyphs makes it on first drawing.
void createGlyphLists(Font& font);

// Power-of-two texture size for a bitmap, and the texture coordinates (s, t)
// of the bitmap's far corner in it.
struct GlyphTextureLayout {
  int width;
  int height;
  double s;
  double t;
};

// Texture layout of a bitmap of the given size (each side rounded up to a power of two).
GlyphTextureLayout glyphTextureLayout(int bitmapWidth, int bitmapRows);
// Uploads a glyph bitmap (row pitch honoured) into the top-left of the texture,
// as a glyph's texture is made, with linear filters.
GlyphTextureLayout uploadGlyphTexture(GLuint texture, const FT_Bitmap& bitmap);
