// Glyph atlas layout: packs the glyphs of a font's charset in rows of a grey
// RGB picture and writes the sprite-sheet description of where each one lies
// (read back by loadSpriteSheet). Also renders single glyphs into pictures of
// their own, in BMP row order, with their file names.
//
// Limits: the picture is at most 1024 by 1024 pixels (wider requests are cut
// to 1024); glyph pixels falling outside it are dropped. Nothing is written to
// disk here: callers store the results (the atlas_builder program does).
// Needs a font made by createFont (its face, size, lineSpacing and charset).
//
// Failures: FreeType problems throw std::runtime_error; nothing here ends the program.
// Depends on: FreeType 2, text/font.h, util/toolkit_limits.h.
#pragma once

#include <string>
#include <vector>

#include "text/font.h"
#include "util/toolkit_limits.h"

// The last row a baseline + size may reach in the reserved atlas picture
// (kGlyphAtlasSide rows, util/toolkit_limits.h).
const int kGlyphAtlasLastRow = kGlyphAtlasSide - 1;
// Column of a row's first glyph, and the gap between neighbouring glyphs.
const int kGlyphAtlasFirstColumn = 1;
const int kGlyphAtlasGap = 3;

// The two halves of a sprite sheet.
struct GlyphAtlas {
  int width = 0;                      // picture width (the requested atlasWidth, at most 1024)
  int height = 0;                     // picture rows: down to the lowest row's ydown, 1 to 1024
  std::vector<unsigned char> pixels;  // width * height RGB, top row first, black background
  std::string description;            // the N.txt text, CR LF line ends
  // Charset bytes with a glyph that the description cannot carry as a cell code
  // (0, tab, line feed, carriage return, space: the sheet loader skips or stops
  // at them); they get no place and no line. In charset order.
  std::string leftOut;
};

// One glyph as a picture of its own size, rows bottom row first (BMP order).
struct GlyphPicture {
  unsigned char code = 0;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // width * height RGB grey
  std::string fileName;               // prefix + decimal code + ".bmp"
};

// Lays out the font's charset in rows at most atlasWidth wide; returns picture and description.
// Bytes the description cannot carry are left out (see GlyphAtlas::leftOut).
GlyphAtlas buildGlyphAtlas(const Font& font, int atlasWidth);

// One line telling which bytes were left out, as decimal codes ("left out of the
// description, no cell line can carry them: bytes 9 0"); empty when none were.
std::string atlasLeftOutNote(const GlyphAtlas& atlas);

// One row's banners and header: 3 banners, empty line, yup/yalign/ydown, empty line.
std::string atlasRowHeader(int row, int yUp, int yAlign, int yDown);

// Baseline of an atlas row: trunc(size * lineSpacing + previousBottom), formed in double.
int atlasBaseline(int size, float lineSpacing, int previousBottom);

// Renders every code from 21 to 254 into its own picture, in increasing order.
std::vector<GlyphPicture> renderGlyphPictures(const Font& font, const std::string& prefix);
