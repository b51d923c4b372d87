// Sprite sheets: an atlas picture (N.bmp) holding many small images in rows and
// a description text (N.txt) saying where each image lies. Cells are addressed
// by byte code; the main use is bitmap text, one cell per character.
//
// Limits: 100 sheets, 256 cells and 10 colour styles per sheet (the counts in
// util/toolkit_limits.h; cells are one per byte code). The loader never reports
// a malformed description: it stores whatever numbers it finds, and every cell
// code is a byte, so no description can write past a table. Loading needs a
// current GL context.
//
// Failures: a missing file, and an atlas the BMP reader refuses, end the program
// through fatalError.
// Depends on: util/text_reader, util/file_tools, gfx/bmp_reader and gfx/texture_loader.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "util/toolkit_limits.h"

class TextReader;

// Place of one image in the atlas, in pixels of the atlas picture, rows counted
// from the top. A cell whose xLeft is 0 counts as absent when drawing.
struct SheetCell {
  int32_t yUp = 0;     // top row of the atlas row the cell belongs to
  int32_t yDown = 0;   // bottom row of that atlas row
  int32_t yAlign = 0;  // baseline row of that atlas row
  int32_t xLeft = 0;   // first column of the cell
  int32_t xRight = 0;  // column just after the cell
  float advance = 0;   // optional pen advance in pixels (fourth number of its line)
};

// One colour style: packed 0xRRGGBB colours shading a glyph from top to bottom;
// both 0 means no shading. The loader never touches them.
struct SheetStyle {
  int32_t topColour = 0;
  int32_t bottomColour = 0;
};

const int kSheetCellCount = 256;  // one cell per byte code

struct SpriteSheet {
  SheetStyle styles[kSheetStyleCount];
  SheetCell cells[kSheetCellCount];  // one per byte code 0 to 255
  int32_t atlasWidth = 0;            // atlas picture size, from its BMP header
  int32_t atlasHeight = 0;
  int32_t maxCellWidth = 0;   // largest xRight - xLeft read by the last load
  int32_t maxLineHeight = 0;  // largest yDown - yUp over the blocks of the last load
  int32_t maxDescent = 0;     // largest yDown - yAlign read by the last load
  int32_t maxAscent = 0;      // largest yAlign - yUp read by the last load
  GLuint texture = 0;         // atlas texture; 0 when none is loaded
};

// The global sheets. Constant-initialised (all zero), so usable before main.
extern SpriteSheet sheetTable[kSheetCount];

// Sets every sheet of the table back to zero, as the table starts (it is
// constant-initialised, so nothing needs to call this before using it).
void initSheetTable();

// Loads name.txt and name.bmp into sheet in place; returns true. Missing files
// and malformed pictures end the program.
bool loadSpriteSheet(SpriteSheet& sheet, const std::string& name);

// The scan of loadSpriteSheet on its own: the description blocks from the reader's
// cursor into the sheet's cells, raising the four maxima. Never fails; stops at
// the end of the text (its size or a zero byte).
void readSheetDescription(TextReader& reader, SpriteSheet& sheet);

// The first step of every sheet load (loadSpriteSheet, and text/atlas_sheet.h for
// an atlas in memory): the four maxima set back to 0, the description scanned
// from the reader (readSheetDescription), and the previous atlas texture given
// back (texture 0), ready for the new one.
void replaceSheetDescription(TextReader& reader, SpriteSheet& sheet);
