// A sprite sheet straight from a glyph atlas in memory: the three-dimensional
// and overlay sheet text (scene3d/sheet_text.h) drawn from a TrueType font
// without writing N.txt and N.bmp to disk first (as atlas_builder does).
//
// The sheet ends up as loadSpriteSheet leaves it for the same atlas stored as
// files: the description's cells and maxima, the atlas size, and a
// brightness-alpha texture of the picture. Needs a current GL context.
//
// Failures: a sheet made before any window exists ends through fatalError
// (gfx/window_first.h); FreeType failures of buildGlyphAtlas throw
// std::runtime_error.
// Depends on: text/glyph_atlas.h and gfx/sprite_sheet.h.
#pragma once

#include "gfx/sprite_sheet.h"
#include "text/glyph_atlas.h"

// Loads atlas (made by buildGlyphAtlas) into sheet in place: its previous
// texture is given back, the cells keep what the description does not set.
void loadSheetFromAtlas(SpriteSheet& sheet, const GlyphAtlas& atlas);
// buildGlyphAtlas(font, atlasWidth), then loadSheetFromAtlas into sheet. A font
// entry never created (or released) ends the program with kFontNotLoadedMessage.
void loadSheetFromFont(SpriteSheet& sheet, const Font& font, int atlasWidth = kGlyphAtlasSide);
// The message of loadSheetFromFont for a font that is not loaded.
extern const char kFontNotLoadedMessage[];
