// TrueType fonts rasterised once, at one size, into one texture and one display
// list per character code (0 to 254). Text is Windows-1252.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <GL/gl.h>

#include <string>

// The characters every font is meant to cover, Windows-1252, 106 bytes, no space.
extern const char defaultCharset[107];
const int defaultCharsetLength = 106;

struct Font {
  int size = 0;                  // points at 96 dpi (60 gives an 80-pixel em)
  float advance[256] = {};       // pen advance in pixels per code; 0 without glyph
  GLuint* textures = nullptr;    // 255 texture names, codes 0 to 254
  GLuint listBase = 0;           // first of 255 display lists, one per code
  float lineSpacing = 1.3f;      // line pitch as a multiple of size
  std::string charset{defaultCharset, defaultCharsetLength};
  FT_Library library = nullptr;  // the FreeType instance this font opened
  FT_Face face = nullptr;        // the open face, kept for the program's life
};

extern Font fontTable[10];

// Opens the face at path, sets its size and builds every glyph's texture and list.
// Throws std::runtime_error with a fixed message on a FreeType failure.
void createFont(Font& font, const std::string& path, int size);
// Reserves 255 lists and 255 textures, then builds the glyphs of codes 10 to 254.
void createGlyphLists(Font& font);
// Renders one glyph into its texture and compiles its list; returns its advance
// in pixels (0 for codes 10 and below).
float buildGlyph(FT_Face face, unsigned char code, GLuint listBase, GLuint* textures);
