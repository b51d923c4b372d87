// Sprite-sheet table and loader. The description is scanned block by block:
// three header numbers after the block's first three '=', then cell lines
// "code xLeft xRight [advance]" until a byte directly followed by '%' (the next
// banner) or the end of the text.
//
// Hardening: every scan stops at the end of the text (its terminating zero byte
// or any zero byte inside it), so the cursor never leaves the buffer; a block
// that ends where a cell code is expected stores no cell; the maxima are
// computed in 64 bits and clamped to 32, so absurd numbers cannot overflow.
// Cell codes are bytes, so they always index the 256 cells.
#include "gfx/sprite_sheet.h"

#include <limits>

#include "gfx/texture_loader.h"
#include "util/fatal_error.h"
#include "util/file_tools.h"
#include "util/text_reader.h"

// The table must be usable before main whatever the order of initialisation:
// a SpriteSheet is built by a constant expression, so the table is constant-initialised.
static_assert(SpriteSheet{}.texture == 0, "SpriteSheet must be constant-initialisable");
SpriteSheet sheetTable[kSheetCount];

namespace {

const char kNotFound[] = " non trouv\xE9";

// Spaces (and tabs) up to the line end, never past it.
void skipSpaces(TextReader& reader) {
  while (!reader.atEnd() && (*reader.cursor == ' ' || *reader.cursor == '\t')) ++reader.cursor;
}

// Moves past the next '='; false when the text ends first.
bool stepPastEquals(TextReader& reader) {
  while (!reader.atEnd() && *reader.cursor != '=') ++reader.cursor;
  if (reader.atEnd()) return false;
  ++reader.cursor;
  return true;
}

// high - low, clamped to the 32-bit range.
int32_t difference(int32_t high, int32_t low) {
  int64_t d = static_cast<int64_t>(high) - static_cast<int64_t>(low);
  if (d > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (d < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(d);
}

void raiseTo(int32_t& maximum, int32_t candidate) {
  if (candidate > maximum) maximum = candidate;
}

struct BlockHeader {
  int32_t yUp = 0;
  int32_t yAlign = 0;
  int32_t yDown = 0;
};

// A block's header: the numbers right after the next three '='; false when
// the text ends before the third.
bool readBlockHeader(TextReader& reader, BlockHeader& header) {
  if (!stepPastEquals(reader)) return false;
  header.yUp = reader.readInt();
  if (!stepPastEquals(reader)) return false;
  header.yAlign = reader.readInt();
  if (!stepPastEquals(reader)) return false;
  header.yDown = reader.readInt();
  return true;
}

// One cell line into its cell (code, xLeft, xRight, optional advance); false
// (and nothing stored) when the text ends where the cell code should be.
bool readCellLine(TextReader& reader, const BlockHeader& header, SpriteSheet& sheet) {
  reader.skipBlanks();
  if (reader.atEnd()) return false;
  SheetCell& cell = sheet.cells[static_cast<unsigned char>(*reader.cursor)];
  ++reader.cursor;

  reader.skipBlanks();
  int32_t xLeft = reader.readInt();
  reader.skipBlanks();
  int32_t xRight = reader.readInt();

  skipSpaces(reader);
  if (!reader.atEnd() && !isLineEnd(*reader.cursor)) cell.advance = reader.readFloat();

  reader.skipBlanks();

  cell.yUp = header.yUp;
  cell.yDown = header.yDown;
  cell.yAlign = header.yAlign;
  cell.xLeft = xLeft;
  cell.xRight = xRight;
  raiseTo(sheet.maxCellWidth, difference(xRight, xLeft));
  raiseTo(sheet.maxAscent, difference(header.yAlign, header.yUp));
  raiseTo(sheet.maxDescent, difference(header.yDown, header.yAlign));
  return true;
}

}  // namespace

void readSheetDescription(TextReader& reader, SpriteSheet& sheet) {
  BlockHeader header;
  while (readBlockHeader(reader, header)) {
    raiseTo(sheet.maxLineHeight, difference(header.yDown, header.yUp));
    for (;;) {
      if (!readCellLine(reader, header, sheet)) return;
      if (reader.atEnd()) return;
      if (reader.cursor[1] == '%') break;  // the next banner: this block is over
    }
  }
}

void replaceSheetDescription(TextReader& reader, SpriteSheet& sheet) {
  // The maxima start again; the cells keep what they hold.
  sheet.maxCellWidth = 0;
  sheet.maxLineHeight = 0;
  sheet.maxDescent = 0;
  sheet.maxAscent = 0;
  readSheetDescription(reader, sheet);
  if (sheet.texture != 0) {
    glDeleteTextures(1, &sheet.texture);
    sheet.texture = 0;
  }
}

void initSheetTable() {
  for (SpriteSheet& sheet : sheetTable) sheet = SpriteSheet{};
}

bool loadSpriteSheet(SpriteSheet& sheet, const std::string& name) {
  const std::string descriptionPath = name + ".txt";
  const std::string atlasPath = name + ".bmp";
  // Both files must exist before anything is read.
  if (!fileTools.fileExists(descriptionPath)) fatalError(descriptionPath + kNotFound);
  if (!fileTools.fileExists(atlasPath)) fatalError(atlasPath + kNotFound);

  // The description, scanned into the cells; its text is released before the atlas is read.
  {
    TextReader reader;
    reader.open(descriptionPath);
    replaceSheetDescription(reader, sheet);
  }

  // The atlas becomes a brightness-alpha texture and gives its size.
  sheet.texture = bmpTexture(atlasPath, BmpAlpha::brightness, sheet.atlasWidth, sheet.atlasHeight);
  return true;
}
