// Glyph atlas layout with a real Debian font: the description text in its
// exact form, the packing rules (column 1, 3-column gaps, row breaks, baselines
// one pitch below the previous bottom, the 1024-row limit), the grey picture
// against FreeType's own rendering, pictures that keep every write inside
// (glyphs above row 0, tiny and oversized widths), the single-glyph pictures,
// a round trip through loadSpriteSheet, and the atlas_builder program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/bmp_reader.h"
#include "gfx/sprite_sheet.h"
#include "tests/support/test_support.h"
#include "tests/text/text_gl_helpers.h"
#include "tests/tools/tool_run.h"
#include "text/glyph_atlas.h"
#include "tools/bmp_writer.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using texttest::dejaVu60;
using texttest::referenceGlyph;

struct GlyphLine {
  unsigned char code;
  int xLeft;
  int xRight;
};

struct AtlasRow {
  int yUp = 0;
  int yAlign = 0;
  int yDown = 0;
  std::vector<GlyphLine> glyphs;
};

std::vector<std::string> splitCrlf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// Takes "label" + decimal from the line, or fails.
void expectNumberLine(const std::string& line, const std::string& label, int& value) {
  ASSERT_EQ(line.compare(0, label.size(), label), 0) << line;
  value = std::atoi(line.c_str() + label.size());
  ASSERT_EQ(line, label + std::to_string(value));
}

// Reads the description in the strict form the builder must write: banners,
// header, glyph lines, exactly one empty line before every row but the first,
// every line ended by CR LF, no row without glyphs.
void parseDescription(const std::string& text, std::vector<AtlasRow>& rows) {
  std::vector<std::string> lines = splitCrlf(text);
  size_t at = 0;
  auto next = [&]() -> std::string { return at < lines.size() ? lines[at++] : "<end>"; };
  for (int number = 1; at < lines.size(); ++number) {
    if (number > 1) {
      ASSERT_EQ(next(), "") << "row " << number;
    }
    std::string banner = "%%%%%%%%% LIGNE " + std::to_string(number) + " %%%%%%%%";
    for (int i = 0; i < 3; ++i) ASSERT_EQ(next(), banner);
    ASSERT_EQ(next(), "");
    AtlasRow row;
    ASSERT_NO_FATAL_FAILURE(expectNumberLine(next(), "yup    =", row.yUp));
    ASSERT_NO_FATAL_FAILURE(expectNumberLine(next(), "yalign =", row.yAlign));
    ASSERT_NO_FATAL_FAILURE(expectNumberLine(next(), "ydown  =", row.yDown));
    ASSERT_EQ(next(), "");
    while (at < lines.size() && !lines[at].empty()) {
      const std::string& line = lines[at++];
      GlyphLine glyph{static_cast<unsigned char>(line[0]), 0, 0};
      ASSERT_EQ(std::sscanf(line.c_str() + 1, " %d %d", &glyph.xLeft, &glyph.xRight), 2) << line;
      ASSERT_EQ(line, std::string(1, line[0]) + " " + std::to_string(glyph.xLeft) + " " +
                          std::to_string(glyph.xRight));
      row.glyphs.push_back(glyph);
    }
    ASSERT_FALSE(row.glyphs.empty()) << "row " << number << " has no glyph lines";
    rows.push_back(row);
  }
}

// The bytes a description line cannot begin with: the sheet loader skips them
// as whitespace, or (0) takes them for the end of the text.
const std::string kUndescribable("\0\t\n\r ", 5);

texttest::ReferenceGlyph reference(const Font& font, unsigned char code) {
  return referenceGlyph(font.face, windows1252ToUnicode(code));
}

// The picture the description promises: every listed glyph's coverage at its
// column and at its row's baseline minus its top, cut at the picture's edges.
std::vector<unsigned char> expectedPicture(const Font& font, const std::vector<AtlasRow>& rows,
                                           int width, int height) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3, 0);
  for (const AtlasRow& row : rows) {
    for (const GlyphLine& line : row.glyphs) {
      texttest::ReferenceGlyph glyph = reference(font, line.code);
      for (int j = 0; j < glyph.rows; ++j) {
        int y = row.yAlign - glyph.top + j;
        for (int k = 0; k < glyph.width; ++k) {
          int x = line.xLeft + k;
          if (x < 0 || x >= width || y < 0 || y >= height) continue;
          unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
          p[0] = p[1] = p[2] = glyph.coverage[static_cast<size_t>(j) * glyph.width + k];
        }
      }
    }
  }
  return rgb;
}

// Checks an atlas against the layout rules and FreeType; returns its rows.
std::vector<AtlasRow> checkAtlas(const Font& font, const GlyphAtlas& atlas, int requestedWidth) {
  std::vector<AtlasRow> rows;
  EXPECT_NO_FATAL_FAILURE(parseDescription(atlas.description, rows));
  const int width = std::min(requestedWidth, kGlyphAtlasSide);
  EXPECT_EQ(atlas.width, width);

  std::string placed;
  int previousBottom = 0;
  int lowestBottom = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const AtlasRow& row = rows[r];
    SCOPED_TRACE("row " + std::to_string(r + 1));
    EXPECT_EQ(row.yAlign, atlasBaseline(font.size, font.lineSpacing, previousBottom));
    if (r > 0) {
      EXPECT_LE(row.yAlign + font.size, kGlyphAtlasLastRow);
    }
    int top = row.yAlign;
    int bottom = row.yAlign;
    for (size_t i = 0; i < row.glyphs.size(); ++i) {
      const GlyphLine& line = row.glyphs[i];
      texttest::ReferenceGlyph glyph = reference(font, line.code);
      EXPECT_EQ(line.xRight - line.xLeft, glyph.width) << line.code;
      if (i == 0) {
        EXPECT_EQ(line.xLeft, 1);
      } else {
        EXPECT_EQ(line.xLeft, row.glyphs[i - 1].xRight + 3);
        EXPECT_LT(line.xRight + 3, width) << line.code << " should have opened a new row";
      }
      top = std::min(top, row.yAlign - glyph.top);
      bottom = std::max(bottom, row.yAlign - glyph.top + glyph.rows);
      placed += static_cast<char>(line.code);
    }
    if (r > 0) {  // the first glyph of this row did not fit after the last one of the row above
      int pen = rows[r - 1].glyphs.back().xRight + 3;
      int firstWidth = row.glyphs[0].xRight - row.glyphs[0].xLeft;
      EXPECT_GE(pen + firstWidth + 3, width);
    }
    EXPECT_EQ(row.yUp, top);
    EXPECT_EQ(row.yDown, bottom);
    previousBottom = row.yDown;
    lowestBottom = std::max(lowestBottom, row.yDown);
  }

  // Glyphs with pixels come in charset order, but for the bytes a cell line
  // cannot begin with, which are listed as left out; the last rows may be cut off.
  std::string withPixels, leftOut;
  for (char c : font.charset) {
    texttest::ReferenceGlyph glyph = reference(font, static_cast<unsigned char>(c));
    if (glyph.width == 0 || glyph.rows == 0) continue;
    (kUndescribable.find(c) == std::string::npos ? withPixels : leftOut) += c;
  }
  EXPECT_EQ(placed, withPixels.substr(0, placed.size()));
  EXPECT_EQ(atlas.leftOut, leftOut);

  EXPECT_EQ(atlas.height, std::clamp(lowestBottom + 1, 1, kGlyphAtlasSide));
  EXPECT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width) * atlas.height * 3);
  EXPECT_TRUE(atlas.pixels == expectedPicture(font, rows, atlas.width, atlas.height))
      << "picture differs from the glyphs the description lists";
  return rows;
}

// The same face with another charset or line spacing (the copy shares the face).
Font variant(const std::string& charset, float lineSpacing = 1.3f) {
  Font font = dejaVu60();
  font.charset = charset;
  font.lineSpacing = lineSpacing;
  return font;
}

TEST(AtlasRowHeaderTest, GivesBannersHeaderAndEmptyLinesWithCrLf) {
  EXPECT_EQ(atlasRowHeader(2, 10, 40, 52),
            "%%%%%%%%% LIGNE 2 %%%%%%%%\r\n"
            "%%%%%%%%% LIGNE 2 %%%%%%%%\r\n"
            "%%%%%%%%% LIGNE 2 %%%%%%%%\r\n"
            "\r\n"
            "yup    =10\r\n"
            "yalign =40\r\n"
            "ydown  =52\r\n"
            "\r\n");
  EXPECT_EQ(atlasRowHeader(12, -3, 0, 7).substr(0, 29), "%%%%%%%%% LIGNE 12 %%%%%%%%\r\n");
}

TEST(AtlasBaselineTest, TruncatesTheDoubleProductOfSizeAndSpacing) {
  EXPECT_EQ(atlasBaseline(60, 1.3f, 0), 77);  // a single-precision product would give 78
  EXPECT_EQ(atlasBaseline(60, 1.3f, 95), 172);
  EXPECT_EQ(atlasBaseline(20, 1.5f, 10), 40);
  EXPECT_EQ(atlasBaseline(2000000000, 2.0f, 0), 2147483647);  // kept within int
}

TEST(GlyphAtlasTest, DefaultCharsetAtFullWidthFollowsTheLayout) {
  GlyphAtlas atlas = buildGlyphAtlas(dejaVu60(), 1024);
  std::vector<AtlasRow> rows = checkAtlas(dejaVu60(), atlas, 1024);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0].yAlign, 77);
  size_t glyphs = 0;
  for (const AtlasRow& row : rows) glyphs += row.glyphs.size();
  EXPECT_EQ(glyphs, static_cast<size_t>(kDefaultCharsetLength));  // every one fits
}

TEST(GlyphAtlasTest, NarrowWidthsBreakRowsBeforeTheGlyphThatWouldReachTheEdge) {
  for (int width : {100, 237, 600}) {
    SCOPED_TRACE("width " + std::to_string(width));
    std::vector<AtlasRow> rows = checkAtlas(dejaVu60(), buildGlyphAtlas(dejaVu60(), width), width);
    EXPECT_GT(rows.size(), 3u);
  }
}

TEST(GlyphAtlasTest, EmptyBitmapsGetNoLineAndDoNotMoveThePen) {
  GlyphAtlas atlas = buildGlyphAtlas(variant("A  B"), 1024);
  std::vector<AtlasRow> rows = checkAtlas(variant("A  B"), atlas, 1024);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].glyphs.size(), 2u);
  EXPECT_EQ(rows[0].glyphs[1].xLeft, rows[0].glyphs[0].xRight + 3);
  EXPECT_EQ(atlas.description.find("\r\n\r\n%"), std::string::npos);  // one row: no separator
}

TEST(GlyphAtlasTest, StopsWhenTheNextBaselinePlusSizeWouldPassRow1023) {
  // Spacing 6 at size 60: baselines 360 and about 740; a third would end far below 1023.
  Font tall = variant(defaultCharset, 6.0f);
  GlyphAtlas atlas = buildGlyphAtlas(tall, 1024);
  std::vector<AtlasRow> rows = checkAtlas(tall, atlas, 1024);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_LE(rows[1].yAlign + 60, kGlyphAtlasLastRow);
  EXPECT_GT(atlasBaseline(60, 6.0f, rows[1].yDown) + 60, kGlyphAtlasLastRow);
  size_t glyphs = rows[0].glyphs.size() + rows[1].glyphs.size();
  EXPECT_LT(glyphs, static_cast<size_t>(kDefaultCharsetLength));
}

TEST(GlyphAtlasTest, GlyphsAboveRowZeroLoseOnlyThePixelsOutside) {
  Font tight = variant("Ag\xC9", 0.2f);  // baseline 12, capitals reach about 44 rows up
  GlyphAtlas atlas = buildGlyphAtlas(tight, 1024);
  std::vector<AtlasRow> rows = checkAtlas(tight, atlas, 1024);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_LT(rows[0].yUp, 0);
  EXPECT_EQ(rows[0].yAlign, 12);
}

TEST(GlyphAtlasTest, WidthsOutsideThePictureAreKeptInside) {
  // Above 1024: laid out as 1024. Tiny: every glyph alone in its row, cut at the
  // edge, and never a row without glyph lines.
  GlyphAtlas wide = buildGlyphAtlas(dejaVu60(), 5000);
  EXPECT_EQ(wide.description, buildGlyphAtlas(dejaVu60(), 1024).description);
  checkAtlas(dejaVu60(), wide, 5000);

  Font few = variant("WAi");
  for (int width : {4, 1, 0, -8}) {
    SCOPED_TRACE("width " + std::to_string(width));
    GlyphAtlas tiny = buildGlyphAtlas(few, width);
    std::vector<AtlasRow> rows = checkAtlas(few, tiny, std::max(width, 1));
    ASSERT_EQ(rows.size(), 3u);
    for (const AtlasRow& row : rows) EXPECT_EQ(row.glyphs.size(), 1u);
  }
}

TEST(GlyphAtlasTest, EmptyCharsetGivesAnEmptyDescription) {
  GlyphAtlas atlas = buildGlyphAtlas(variant("  "), 1024);
  EXPECT_EQ(atlas.description, "");
  EXPECT_EQ(atlas.height, 1);
}

TEST(GlyphAtlasTest, FreeTypeFailureThrowsItsMessage) {
  Font noFace;  // never created: no face to load glyphs from
  try {
    buildGlyphAtlas(noFace, 1024);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "FT_Load_Glyph failed");
  }
  EXPECT_THROW(renderGlyphPictures(noFace, "g"), std::runtime_error);
}

TEST(GlyphPicturesTest, EveryCodeFrom21To254BottomRowFirstWithItsFileName) {
  std::vector<GlyphPicture> pictures = renderGlyphPictures(dejaVu60(), "g");
  ASSERT_EQ(pictures.size(), 234u);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const GlyphPicture& picture = pictures[i];
    int code = 21 + static_cast<int>(i);
    ASSERT_EQ(picture.code, code);
    EXPECT_EQ(picture.fileName, "g" + std::to_string(code) + ".bmp");
    texttest::ReferenceGlyph glyph = reference(dejaVu60(), picture.code);
    ASSERT_EQ(picture.width, glyph.width) << code;
    ASSERT_EQ(picture.height, glyph.rows) << code;
    ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(glyph.width) * glyph.rows * 3);
    for (int row = 0; row < glyph.rows; ++row) {
      for (int k = 0; k < glyph.width; ++k) {
        const unsigned char* p = &picture.pixels[(static_cast<size_t>(row) * glyph.width + k) * 3];
        unsigned char c =
            glyph.coverage[static_cast<size_t>(glyph.rows - 1 - row) * glyph.width + k];
        ASSERT_TRUE(p[0] == c && p[1] == c && p[2] == c) << code << " at " << k << "," << row;
      }
    }
  }
  EXPECT_EQ(pictures[' ' - 21].width, 0);
  EXPECT_EQ(pictures['A' - 21].fileName, "g65.bmp");
}

// Writes the atlas as name.txt and name.bmp, the way atlas_builder stores it.
void saveAtlas(const GlyphAtlas& atlas, const std::string& name) {
  testsupport::writeFile(name + ".txt", atlas.description);
  ASSERT_TRUE(bmpwriter::writeBmp(name + ".bmp", atlas.width, atlas.height, atlas.pixels.data()));
}

TEST(GlyphAtlasRoundTripTest, LoadsBackAsASheetWithEveryCellRowAndTheGreyAsAlpha) {
  const int width = 512;
  GlyphAtlas atlas = buildGlyphAtlas(dejaVu60(), width);
  std::vector<AtlasRow> rows = checkAtlas(dejaVu60(), atlas, width);
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(saveAtlas(atlas, dir.file("dejavu")));

  SpriteSheet sheet;
  loadSpriteSheet(sheet, dir.file("dejavu"));
  EXPECT_EQ(sheet.atlasWidth, atlas.width);
  EXPECT_EQ(sheet.atlasHeight, atlas.height);

  bool listed[256] = {};
  int widest = 0, tallest = 0, ascent = 0, descent = 0;
  for (const AtlasRow& row : rows) {
    tallest = std::max(tallest, row.yDown - row.yUp);
    for (const GlyphLine& line : row.glyphs) {
      const SheetCell& cell = sheet.cells[line.code];
      EXPECT_EQ(cell.xLeft, line.xLeft) << line.code;
      EXPECT_EQ(cell.xRight, line.xRight) << line.code;
      EXPECT_EQ(cell.yUp, row.yUp) << line.code;
      EXPECT_EQ(cell.yAlign, row.yAlign) << line.code;
      EXPECT_EQ(cell.yDown, row.yDown) << line.code;
      EXPECT_EQ(cell.advance, 0.0f) << line.code;  // the builder writes no advances
      listed[line.code] = true;
      widest = std::max(widest, line.xRight - line.xLeft);
      ascent = std::max(ascent, row.yAlign - row.yUp);
      descent = std::max(descent, row.yDown - row.yAlign);
    }
  }
  for (int code = 0; code < 256; ++code) {
    if (!listed[code]) {
      EXPECT_EQ(sheet.cells[code].xLeft, 0) << code;
    }
  }
  EXPECT_EQ(sheet.maxCellWidth, widest);
  EXPECT_EQ(sheet.maxLineHeight, tallest);
  EXPECT_EQ(sheet.maxAscent, ascent);
  EXPECT_EQ(sheet.maxDescent, descent);

  texttest::TextureImage image = texttest::readTexture(sheet.texture);
  ASSERT_EQ(image.width, atlas.width);
  ASSERT_EQ(image.height, atlas.height);
  size_t mismatches = 0;
  for (size_t pixel = 0; pixel < atlas.pixels.size() / 3; ++pixel)
    mismatches += image.rgba[4 * pixel + 3] != atlas.pixels[3 * pixel];
  EXPECT_EQ(mismatches, 0u);
}

// A charset holding every byte a cell line cannot begin with, among others: each
// other byte reloads as its own cell at its own columns, no cell appears that was
// not built, and the bytes left out are the ones listed.
TEST(GlyphAtlasRoundTripTest, BytesTheDescriptionCannotCarryAreLeftOutAndNothingElse) {
  const char bytes[] =
      "A\tB\0C\nD\rE F%G\x0B"
      "H\x0C"
      "I";
  const std::string charset(bytes, sizeof bytes - 1);
  const Font font = variant(charset);
  GlyphAtlas atlas = buildGlyphAtlas(font, 1024);
  std::vector<AtlasRow> rows = checkAtlas(font, atlas, 1024);
  for (char c : kUndescribable) {
    EXPECT_EQ(atlas.description.find("\n" + std::string(1, c) + " "), std::string::npos)
        << "a line for byte " << int(c);
  }
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(saveAtlas(atlas, dir.file("mixed")));
  SpriteSheet sheet;
  loadSpriteSheet(sheet, dir.file("mixed"));

  std::string reloaded;
  for (int code = 0; code < 256; ++code) {
    if (sheet.cells[code].xLeft != 0) reloaded += static_cast<char>(code);
  }
  std::string expected;
  for (int code = 0; code < 256; ++code) {
    const bool inCharset = charset.find(static_cast<char>(code)) != std::string::npos;
    texttest::ReferenceGlyph glyph = reference(font, static_cast<unsigned char>(code));
    if (inCharset && glyph.width > 0 && glyph.rows > 0 &&
        kUndescribable.find(static_cast<char>(code)) == std::string::npos) {
      expected += static_cast<char>(code);
    }
  }
  EXPECT_EQ(reloaded, expected);
  ASSERT_EQ(rows.size(), 1u);
  for (const GlyphLine& line : rows[0].glyphs) {
    EXPECT_EQ(sheet.cells[line.code].xLeft, line.xLeft) << line.code;
    EXPECT_EQ(sheet.cells[line.code].xRight, line.xRight) << line.code;
  }
  // The font draws a box for the control bytes, so they had glyphs to leave out.
  EXPECT_EQ(atlas.leftOut, std::string("\t\0\n\r", 4));
  EXPECT_EQ(atlasLeftOutNote(atlas),
            "left out of the description, no cell line can carry them: bytes 9 0 10 13");
  EXPECT_EQ(atlasLeftOutNote(buildGlyphAtlas(dejaVu60(), 1024)), "");
}

// The program, run as a user would (no shell, under a deadline); needs the display
// the test has.
tooltest::ChildEnd runBuilder(const TempDir& dir, const std::vector<std::string>& arguments) {
  return tooltest::runTool(dir.path(), "atlas_builder", arguments);
}

TEST(AtlasBuilderProgramTest, WritesTheSheetItsGlyphPicturesAndReportsErrors) {
  TempDir dir;
  const tooltest::ChildEnd built =
      runBuilder(dir, {texttest::kDejaVuSans, "60", dir.file("dv"), "700", dir.file("g")});
  ASSERT_EQ(built.exitStatus, 0) << built.errors;
  GlyphAtlas atlas = buildGlyphAtlas(dejaVu60(), 700);
  EXPECT_EQ(readFile(dir.file("dv.txt")), atlas.description);
  std::vector<unsigned char> bmp =
      bmpwriter::encodeBmp(atlas.width, atlas.height, atlas.pixels.data());
  EXPECT_EQ(readFile(dir.file("dv.bmp")), std::string(bmp.begin(), bmp.end()));

  texttest::ReferenceGlyph a = reference(dejaVu60(), 'A');
  int32_t width = 0, height = 0;
  readBmpSize(dir.file("g65.bmp"), width, height);
  EXPECT_EQ(width, a.width);
  EXPECT_EQ(height, a.rows);
  EXPECT_FALSE(testsupport::fileIsThere(dir.file("g32.bmp")));  // the space has no pixels

  EXPECT_EQ(runBuilder(dir, {texttest::kDejaVuSans, "0", dir.file("x")}).exitStatus, 2);
  const tooltest::ChildEnd missing =
      runBuilder(dir, {dir.file("missing.ttf"), "60", dir.file("x")});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.errors,
            "atlas_builder: FT_New_Face failed (there is probably a problem with your font "
            "file)\n");
  EXPECT_FALSE(testsupport::fileIsThere(dir.file("x.txt")));
}

}  // namespace
