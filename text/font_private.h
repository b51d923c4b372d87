// What the text layer's files share about glyphs: FreeType's headers, a glyph
// rendered into an anti-aliased bitmap, the coverage of a bitmap's pixels and the
// Unicode character of a Windows-1252 byte. Only the text layer's own files (and
// its tests) include it; the interface is text/font.h. Not installed.
// Failures: RenderedGlyph throws std::runtime_error with a fixed message when
// FreeType cannot load the glyph; nothing else here fails.
// Depends on: FreeType 2 (with its glyph module).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include "text/font.h"

// Unicode character of a Windows-1252 byte (undefined bytes keep their own code).
FT_ULong windows1252ToUnicode(unsigned char code);

// Coverage 0 to 255 of pixel i of row j (0 = top, row pitch honoured) of a gray or
// monochrome bitmap; 0 for any other pixel mode.
unsigned char bitmapCoverage(const FT_Bitmap& bitmap, unsigned int i, unsigned int j);

// The glyph of a Windows-1252 code rendered by FreeType into an anti-aliased bitmap;
// owns the FreeType glyph. A glyph that cannot be rendered has an empty bitmap.
// Throws std::runtime_error with a fixed message when FreeType cannot load it.
class RenderedGlyph {
 public:
  RenderedGlyph(FT_Face face, unsigned char code);
  ~RenderedGlyph();
  RenderedGlyph(const RenderedGlyph&) = delete;
  RenderedGlyph& operator=(const RenderedGlyph&) = delete;

  const FT_Bitmap& bitmap() const { return bitmap_; }
  int width() const { return static_cast<int>(bitmap_.width); }
  int rows() const { return static_cast<int>(bitmap_.rows); }
  int left() const { return left_; }  // left bearing from the pen
  int top() const { return top_; }    // height of the bitmap's top row above the baseline
  bool empty() const { return width() == 0 || rows() == 0; }
  // Coverage 0 to 255 of bitmap pixel (k, j), row j counted from the top.
  unsigned char coverage(int k, int j) const {
    return bitmapCoverage(bitmap_, static_cast<unsigned int>(k), static_cast<unsigned int>(j));
  }

 private:
  FT_Glyph glyph_ = nullptr;
  FT_Bitmap bitmap_{};
  int left_ = 0;
  int top_ = 0;
};
