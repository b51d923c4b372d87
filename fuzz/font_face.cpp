// Fuzz target: the font loader's FreeType side on any font file, from memory as
// the font loader opens it: the face at a size, then every glyph the loader
// prepares (codes 10 to 254, each looked up through the Windows-1252 table and
// rendered), the texture layout of each and every coverage byte of its bitmap;
// then the atlas layout and the glyph pictures made from the same face. The GL
// upload is left out (it needs a context). A glyph FreeType cannot load throws,
// as it does for createFont.
// Input: the first byte picks the size (4 to 67 points); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "text/font.h"
#include "text/font_private.h"
#include "text/font_testing.h"
#include "text/glyph_atlas.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Sizes are points at 96 dpi in 26.6 units, as the font loader sets them.
void setSize(FT_Face face, int size) { FT_Set_Char_Size(face, size * 64, size * 64, 96, 96); }

void prepareEveryGlyph(FT_Face face) {
  for (int code = 10; code < kGlyphTextureCount; ++code) {
    RenderedGlyph glyph(face, static_cast<unsigned char>(code));
    const GlyphTextureLayout layout = glyphTextureLayout(glyph.width(), glyph.rows());
    check(layout.width >= glyph.width() && layout.height >= glyph.rows());
    check(layout.s >= 0 && layout.s <= 1 && layout.t >= 0 && layout.t <= 1);
    unsigned sum = 0;
    for (int j = 0; j < glyph.rows(); ++j) {
      for (int k = 0; k < glyph.width(); ++k) sum += glyph.coverage(k, j);
    }
    volatile unsigned kept = sum;  // every byte was read (ASan checks the reads)
    (void)kept;
  }
}

FT_Library library() {
  static FT_Library instance = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) std::abort();
    return made;
  }();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Font font;
  font.size = 4 + data[0] % 64;
  if (FT_New_Memory_Face(library(), data + 1, static_cast<FT_Long>(size - 1), 0, &font.face) != 0) {
    return 0;
  }
  setSize(font.face, font.size);
  try {
    prepareEveryGlyph(font.face);
    const GlyphAtlas atlas = buildGlyphAtlas(font, 512);
    check(atlas.pixels.size() == static_cast<size_t>(atlas.width) * atlas.height * 3);
    for (const GlyphPicture& picture : renderGlyphPictures(font, "g")) {
      check(picture.pixels.size() == static_cast<size_t>(picture.width) * picture.height * 3);
    }
  } catch (const std::runtime_error&) {
    // FreeType could not load a glyph: createFont stops there too.
  }
  FT_Done_Face(font.face);
  return 0;
}
