// Glyph atlas layout: glyphs of the charset go left to right from column 1,
// 3 columns apart; a glyph that would reach the right edge opens a new row one
// line pitch below the previous row's bottom. Each completed row adds its
// banner, header and glyph lines to the description.
//
// Safety: every pixel write is checked against the picture, so glyphs above
// row 0, below row 1023 or past the right edge lose only the pixels outside.
// A row is closed only once it holds a glyph: a glyph too wide for an empty
// row stays at column 1 of it (cut at the edge) instead of leaving a block
// without cell lines, which the sheet loader could not read. Glyphs of bytes a
// cell line cannot begin with are left out like empty ones (and listed), since
// their lines would reload as other cells or end the description.
// Dependencies: FreeType 2 (glyph module), util/text_tools for the numbers.
#include "text/glyph_atlas.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "text/font_private.h"
#include "util/text_reader.h"
#include "util/text_tools.h"

namespace {

const char kLineEnd[] = "\r\n";
const int kFirstPictureCode = 21;
const int kLastPictureCode = 254;

void putGrey(std::vector<unsigned char>& pixels, std::size_t pixel, unsigned char grey) {
  pixels[3 * pixel] = pixels[3 * pixel + 1] = pixels[3 * pixel + 2] = grey;
}

// The build in progress: the picture, the closed rows' text and the open row.
struct AtlasBuild {
  GlyphAtlas atlas;
  int size = 0;
  float lineSpacing = 0;
  int row = 1;
  int x = kGlyphAtlasFirstColumn;
  int baseline = 0;
  int rowTop = 0;
  int rowBottom = 0;
  int lowestBottom = 0;  // largest yDown of the closed rows
  std::string glyphLines;
};

bool rowHasGlyphs(const AtlasBuild& build) { return build.x > kGlyphAtlasFirstColumn; }

// Appends the open row to the description: separator, header, glyph lines.
void closeRow(AtlasBuild& build) {
  if (build.row != 1) build.atlas.description += kLineEnd;
  build.atlas.description +=
      atlasRowHeader(build.row, build.rowTop, build.baseline, build.rowBottom);
  build.atlas.description += build.glyphLines;
  build.glyphLines.clear();
  build.lowestBottom = std::max(build.lowestBottom, build.rowBottom);
}

// Moves to the next row below the last; false when the picture is full.
bool startNextRow(AtlasBuild& build) {
  build.baseline = atlasBaseline(build.size, build.lineSpacing, build.rowBottom);
  if (build.baseline > kGlyphAtlasLastRow - build.size) return false;
  build.rowTop = build.rowBottom = build.baseline;
  build.x = kGlyphAtlasFirstColumn;
  build.row += 1;
  return true;
}

// Copies the glyph's coverage into the picture with its top-left at (x, glyphTop).
void drawGlyph(GlyphAtlas& atlas, const RenderedGlyph& glyph, int x, int glyphTop) {
  for (int j = 0; j < glyph.rows(); ++j) {
    int py = glyphTop + j;
    if (py < 0 || py >= kGlyphAtlasSide) continue;
    for (int k = 0; k < glyph.width(); ++k) {
      int px = x + k;
      if (px < 0 || px >= atlas.width) continue;
      putGrey(atlas.pixels, static_cast<std::size_t>(py) * atlas.width + px, glyph.coverage(k, j));
    }
  }
}

// Places a glyph: its pixels at the pen, its line, the row's extent, the pen.
void placeGlyph(AtlasBuild& build, const RenderedGlyph& glyph, unsigned char code) {
  int glyphTop = build.baseline - glyph.top();
  drawGlyph(build.atlas, glyph, build.x, glyphTop);
  build.glyphLines += static_cast<char>(code);
  build.glyphLines += " " + textTools.formatInt(build.x) + " " +
                      textTools.formatInt(build.x + glyph.width()) + kLineEnd;
  build.rowTop = std::min(build.rowTop, glyphTop);
  build.rowBottom = std::max(build.rowBottom, glyphTop + glyph.rows());
  build.x += glyph.width() + kGlyphAtlasGap;
}

// The picture keeps the rows down to the lowest row's yDown (so a sampler may
// reach one row below the glyphs), at least one and at most all 1024.
void trimPicture(GlyphAtlas& atlas, int lowestBottom) {
  atlas.height = std::clamp(lowestBottom + 1, 1, kGlyphAtlasSide);
  atlas.pixels.resize(static_cast<std::size_t>(atlas.width) * atlas.height * 3);
}

// True for the bytes a description line cannot begin with as its cell code: a cell
// line's code is its first byte after blanks, so a blank or the text's end cannot be one.
bool atlasCannotDescribe(unsigned char code) {
  return code == 0 || isBlank(static_cast<char>(code));
}

}  // namespace

int atlasBaseline(int size, float lineSpacing, int previousBottom) {
  double baseline = static_cast<double>(size) * static_cast<double>(lineSpacing) + previousBottom;
  // Far outside any picture; kept within int so the truncation is defined.
  baseline = std::clamp(baseline, static_cast<double>(std::numeric_limits<int>::min()),
                        static_cast<double>(std::numeric_limits<int>::max()));
  return static_cast<int>(baseline);
}

std::string atlasRowHeader(int row, int yUp, int yAlign, int yDown) {
  const std::string banner = "%%%%%%%%% LIGNE " + textTools.formatInt(row) + " %%%%%%%%" + kLineEnd;
  return banner + banner + banner + kLineEnd + "yup    =" + textTools.formatInt(yUp) + kLineEnd +
         "yalign =" + textTools.formatInt(yAlign) + kLineEnd +
         "ydown  =" + textTools.formatInt(yDown) + kLineEnd + kLineEnd;
}

GlyphAtlas buildGlyphAtlas(const Font& font, int atlasWidth) {
  // 1. A black picture, the first row's pen and baseline.
  AtlasBuild build;
  build.atlas.width = std::clamp(atlasWidth, 1, kGlyphAtlasSide);
  build.atlas.pixels.assign(static_cast<std::size_t>(build.atlas.width) * kGlyphAtlasSide * 3, 0);
  build.size = font.size;
  build.lineSpacing = font.lineSpacing;
  build.baseline = atlasBaseline(font.size, font.lineSpacing, 0);
  build.rowTop = build.rowBottom = build.baseline;

  // 2. Every byte of the charset.
  bool full = false;
  for (char byte : font.charset) {
    unsigned char code = static_cast<unsigned char>(byte);
    RenderedGlyph glyph(font.face, code);
    if (glyph.empty()) continue;
    if (atlasCannotDescribe(code)) {
      build.atlas.leftOut += static_cast<char>(code);
      continue;
    }
    if (build.x + glyph.width() + kGlyphAtlasGap >= build.atlas.width && rowHasGlyphs(build)) {
      closeRow(build);
      if (!startNextRow(build)) {
        full = true;
        break;
      }
    }
    placeGlyph(build, glyph, code);
  }

  // 3. The row in progress.
  if (!full && rowHasGlyphs(build)) closeRow(build);
  trimPicture(build.atlas, build.lowestBottom);
  return build.atlas;
}

std::string atlasLeftOutNote(const GlyphAtlas& atlas) {
  if (atlas.leftOut.empty()) return "";
  std::string note = "left out of the description, no cell line can carry them: bytes";
  for (char byte : atlas.leftOut)
    note += " " + textTools.formatInt(static_cast<unsigned char>(byte));
  return note;
}

std::vector<GlyphPicture> renderGlyphPictures(const Font& font, const std::string& prefix) {
  std::vector<GlyphPicture> pictures;
  for (int code = kFirstPictureCode; code <= kLastPictureCode; ++code) {
    RenderedGlyph glyph(font.face, static_cast<unsigned char>(code));
    GlyphPicture picture;
    picture.code = static_cast<unsigned char>(code);
    picture.width = glyph.width();
    picture.height = glyph.rows();
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
    // Picture row i holds bitmap row height - 1 - i: bottom row first.
    for (int i = 0; i < picture.height; ++i) {
      for (int k = 0; k < picture.width; ++k) {
        putGrey(picture.pixels, static_cast<std::size_t>(i) * picture.width + k,
                glyph.coverage(k, picture.height - 1 - i));
      }
    }
    picture.fileName = prefix + textTools.formatInt(code) + ".bmp";
    pictures.push_back(std::move(picture));
  }
  return pictures;
}
