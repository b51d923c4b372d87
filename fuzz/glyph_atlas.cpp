// Fuzz target: the glyph atlas round trip. A charset is laid out by the atlas
// layout in the test font (DejaVu Sans, from fonts-dejavu-core), its description
// read back by the sprite-sheet loader's scan, and every cell compared with the
// glyph it names: as wide as the glyph, inside its row, over exactly the glyph's
// pixels in the atlas picture (above the next row's top: a row's baseline is the
// line pitch below the last row's bottom, so a glyph rising higher than the pitch
// reaches into the row above). The described codes are the charset's
// drawable codes up to where the picture is full, in charset order.
// Input: two bytes of atlas width (1 to 1024), one of size (6 to 69 points), then
// the charset (at most 300 bytes).
#include "text/glyph_atlas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "gfx/sprite_sheet.h"
#include "text/font.h"
#include "text/font_private.h"
#include "util/text_reader.h"

namespace {

const char kFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void check(bool condition) {
  if (!condition) std::abort();
}

// A cell line's code is its first byte after blanks, so a blank or the text's end
// cannot be one: the atlas leaves such glyphs out.
bool cannotBeCellCode(unsigned char code) { return code == 0 || isBlank(static_cast<char>(code)); }

FT_Face testFace() {
  static FT_Face face = [] {
    FT_Library library = nullptr;
    FT_Face made = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFontPath, 0, &made) != 0) {
      std::abort();  // the font package is missing: nothing to fuzz
    }
    return made;
  }();
  return face;
}

int sizeSet = 0;

// The cell of code lies over the glyph's pixels, inside its row, down to where
// the next row's glyphs may reach (overlapBelow: the next row's yup).
void checkCell(const GlyphAtlas& atlas, const SheetCell& cell, const RenderedGlyph& glyph,
               int overlapBelow) {
  check(cell.xRight - cell.xLeft == glyph.width());
  const int glyphTop = cell.yAlign - glyph.top();
  check(cell.yUp <= glyphTop && glyphTop + glyph.rows() <= cell.yDown);
  for (int j = 0; j < glyph.rows(); ++j) {
    const int row = glyphTop + j;
    if (row < 0 || row >= atlas.height) continue;  // dropped, outside the picture
    if (row >= overlapBelow) break;
    for (int k = 0; k < glyph.width(); ++k) {
      const int column = cell.xLeft + k;
      if (column >= atlas.width) break;
      const size_t at = 3 * (static_cast<size_t>(row) * atlas.width + column);
      check(atlas.pixels[at] == glyph.coverage(k, j));
    }
  }
}

// Each row's yalign and yup, as the description's row headers give them.
std::map<int, int> rowTopsOf(const std::string& description) {
  std::map<int, int> tops;
  const std::string up = "yup    =", align = "yalign =";
  for (size_t at = description.find(up); at != std::string::npos;
       at = description.find(up, at + 1)) {
    const size_t alignAt = description.find(align, at);
    if (alignAt == std::string::npos) break;
    tops[std::atoi(description.c_str() + alignAt + align.size())] =
        std::atoi(description.c_str() + at + up.size());
  }
  return tops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Font font;
  font.face = testFace();
  font.size = 6 + data[2] % 64;
  if (font.size != sizeSet) {
    FT_Set_Char_Size(font.face, font.size * 64, font.size * 64, 96, 96);
    sizeSet = font.size;
  }
  font.charset.assign(reinterpret_cast<const char*>(data) + 3, std::min<size_t>(size - 3, 300));
  const int width = 1 + ((data[0] | data[1] << 8) % 1024);
  const GlyphAtlas atlas = buildGlyphAtlas(font, width);
  check(atlas.width == width && atlas.height >= 1 && atlas.height <= kGlyphAtlasSide);
  check(atlas.pixels.size() == 3 * static_cast<size_t>(atlas.width) * atlas.height);

  static SpriteSheet sheet;
  sheet = SpriteSheet{};
  TextReader reader;
  check(reader.openBytes(atlas.description.data(), atlas.description.size()));
  readSheetDescription(reader, sheet);

  bool described[256] = {};
  for (int code = 0; code < 256; ++code) described[code] = sheet.cells[code].xLeft != 0;
  const std::map<int, int> rowTops = rowTopsOf(atlas.description);

  // Charset order: described codes first, then (once the picture is full) none.
  bool seenMissing = false;
  bool seen[256] = {};
  for (char byte : font.charset) {
    const unsigned char code = static_cast<unsigned char>(byte);
    RenderedGlyph glyph(font.face, code);
    const bool drawable = !glyph.empty() && !cannotBeCellCode(code);
    check(drawable || !described[code] || seen[code]);
    if (drawable && !described[code]) seenMissing = true;
    if (drawable && described[code] && !seen[code]) check(!seenMissing);
    if (described[code]) {
      const auto next = rowTops.upper_bound(sheet.cells[code].yAlign);
      checkCell(atlas, sheet.cells[code], glyph, next == rowTops.end() ? INT32_MAX : next->second);
    }
    seen[code] = true;
  }
  for (int code = 0; code < 256; ++code) check(!described[code] || seen[code]);
  return 0;
}
