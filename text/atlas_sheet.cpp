#include "text/atlas_sheet.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/texture_loader.h"
#include "gfx/window_first.h"
#include "util/fatal_error.h"
#include "util/text_reader.h"

namespace {

// The name the window-first message gives a sheet made in memory.
const char kAtlasInMemory[] = "a glyph atlas in memory";

// A malloc'd copy of the atlas's RGB pixels, width * height of them, black where
// the picture holds fewer whole pixels; at least one byte, so never null unless
// memory runs out.
unsigned char* mallocRgbCopy(const GlyphAtlas& atlas) {
  const size_t pixelCount = static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height);
  const size_t bytes = 3 * pixelCount;
  unsigned char* rgb = static_cast<unsigned char*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
  if (rgb == nullptr) fatalError("Out of memory");
  const size_t wholePixelBytes = std::min(bytes, atlas.pixels.size() / 3 * 3);
  if (wholePixelBytes > 0) std::memcpy(rgb, atlas.pixels.data(), wholePixelBytes);
  return rgb;
}

// loadSheetFromAtlas once a window is known to exist.
void sheetFromAtlas(SpriteSheet& sheet, const GlyphAtlas& atlas) {
  {
    TextReader reader;
    reader.openBytes(atlas.description.data(), atlas.description.size());
    replaceSheetDescription(reader, sheet);
  }
  // The sheet loader's atlas texture: alpha the brightness (largest of red, green, blue).
  sheet.texture =
      packedRgbTexture(mallocRgbCopy(atlas), atlas.width, atlas.height, BmpAlpha::brightness);
  sheet.atlasWidth = atlas.width;
  sheet.atlasHeight = atlas.height;
}

}  // namespace

void loadSheetFromAtlas(SpriteSheet& sheet, const GlyphAtlas& atlas) {
  requireWindowFor(kAtlasInMemory);
  sheetFromAtlas(sheet, atlas);
}

void loadSheetFromFont(SpriteSheet& sheet, const Font& font, int atlasWidth) {
  // A font entry never created has no face: FreeType would refuse every glyph.
  // (Such a font is also what loading it before the window leaves.)
  if (font.face == nullptr) fatalError(kFontNotLoadedMessage);
  requireWindowFor(kAtlasInMemory);  // before the atlas is built, which takes a while
  sheetFromAtlas(sheet, buildGlyphAtlas(font, atlasWidth));
}

const char kFontNotLoadedMessage[] =
    "Cannot make a sheet from a font that is not loaded: load it first (loadFontOrFail)";
