#include "text/atlas_sheet.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "gfx/texture_loader.h"
#include "gfx/window_first.h"
#include "util/fatal_error.h"
#include "util/text_reader.h"

namespace {

// The name the window-first message gives a sheet made in memory.
const char kAtlasInMemory[] = "a glyph atlas in memory";

// The grey picture as RGBA with alpha the brightness, as the sheet loader makes
// its atlas texture (the largest of red, green and blue).
std::vector<unsigned char> brightnessRgba(const GlyphAtlas& atlas) {
  const size_t pixelCount = static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height);
  std::vector<unsigned char> rgba(pixelCount * 4);
  for (size_t i = 0; i < pixelCount && 3 * i + 2 < atlas.pixels.size(); ++i) {
    const unsigned char r = atlas.pixels[3 * i], g = atlas.pixels[3 * i + 1],
                        b = atlas.pixels[3 * i + 2];
    rgba[4 * i] = r;
    rgba[4 * i + 1] = g;
    rgba[4 * i + 2] = b;
    rgba[4 * i + 3] = std::max(r, std::max(g, b));
  }
  return rgba;
}

}  // namespace

void loadSheetFromAtlas(SpriteSheet& sheet, const GlyphAtlas& atlas) {
  requireWindowFor(kAtlasInMemory);
  {
    TextReader reader;
    reader.openBytes(atlas.description.data(), atlas.description.size());
    replaceSheetDescription(reader, sheet);
  }
  const std::vector<unsigned char> rgba = brightnessRgba(atlas);
  glGenTextures(1, &sheet.texture);
  glBindTexture(GL_TEXTURE_2D, sheet.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  uploadPackedRows(GL_RGBA8, GL_RGBA, atlas.width, atlas.height, rgba.data());
  sheet.atlasWidth = atlas.width;
  sheet.atlasHeight = atlas.height;
}

void loadSheetFromFont(SpriteSheet& sheet, const Font& font, int atlasWidth) {
  // A font entry never created has no face: FreeType would refuse every glyph.
  // (Such a font is also what loading it before the window leaves.)
  if (font.face == nullptr) fatalError(kFontNotLoadedMessage);
  requireWindowFor(kAtlasInMemory);
  loadSheetFromAtlas(sheet, buildGlyphAtlas(font, atlasWidth));
}

const char kFontNotLoadedMessage[] =
    "Cannot make a sheet from a font that is not loaded: load it first (loadFontOrFail)";
