// Sprite-sheet loader: the description format read into cells and maxima, the
// atlas texture and its replacement on reload, and the forgiving reading of
// malformed descriptions (never outside the text or the cell table). Real files
// in a temporary folder, a real GL context for the textures. The fatal reports
// are in sprite_sheet_test.cpp, away from the X connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "gfx/sprite_sheet.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

// Lines joined with CR LF, as the atlas builder writes them.
std::string crlf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// One block as the builder writes it: banners, header, the given cell lines.
std::string block(int row, int yUp, int yAlign, int yDown,
                  std::initializer_list<const char*> cellLines) {
  std::string n = std::to_string(row);
  std::string banner = "%%%%%%%%% LIGNE " + n + " %%%%%%%%\r\n";
  std::string text = banner + banner + banner + "\r\n";
  text += "yup    =" + std::to_string(yUp) + "\r\n";
  text += "yalign =" + std::to_string(yAlign) + "\r\n";
  text += "ydown  =" + std::to_string(yDown) + "\r\n\r\n";
  return text + crlf(cellLines);
}

// The example block of the format: A from 1 to 30 and B from 33 to 60.
const std::string kAbBlock = block(1, 10, 40, 52, {"A 1 30", "B 33 60"});

class SpriteSheetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::ensureGlContext(); }

  // Writes name.txt with the description and name.bmp with a small grey ramp.
  std::string writeSheet(const std::string& description, int width = 4, int height = 2) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 3; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 29);
    writeFile(name() + ".bmp", picturefixtures::bmpFile(width, height, rgb));
    writeFile(name() + ".txt", description);
    return name();
  }

  // Loads a description into a fresh sheet.
  SpriteSheet& load(const std::string& description) {
    sheet = SpriteSheet{};
    loadSpriteSheet(sheet, writeSheet(description));
    return sheet;
  }

  std::string name() const { return dir.file("glyphs"); }

  TempDir dir;
  SpriteSheet sheet;
};

void expectCell(const SheetCell& cell, int32_t yUp, int32_t yDown, int32_t yAlign, int32_t xLeft,
                int32_t xRight) {
  EXPECT_EQ(cell.yUp, yUp);
  EXPECT_EQ(cell.yDown, yDown);
  EXPECT_EQ(cell.yAlign, yAlign);
  EXPECT_EQ(cell.xLeft, xLeft);
  EXPECT_EQ(cell.xRight, xRight);
}

TEST_F(SpriteSheetTest, OneBlockGivesCellsInTopBottomBaselineOrderAndMaxima) {
  load(kAbBlock);
  expectCell(sheet.cells['A'], 10, 52, 40, 1, 30);
  expectCell(sheet.cells['B'], 10, 52, 40, 33, 60);
  EXPECT_EQ(sheet.maxCellWidth, 29);
  EXPECT_EQ(sheet.maxLineHeight, 42);
  EXPECT_EQ(sheet.maxAscent, 30);
  EXPECT_EQ(sheet.maxDescent, 12);
  EXPECT_EQ(sheet.cells['C'].xLeft, 0);  // not named: absent
}

TEST_F(SpriteSheetTest, LaterBlocksCarryTheirOwnHeaderAndRaiseTheLineHeight) {
  load(kAbBlock + "\r\n" + block(2, 60, 95, 110, {"C 1 20", "D 23 70"}));
  expectCell(sheet.cells['B'], 10, 52, 40, 33, 60);
  expectCell(sheet.cells['C'], 60, 110, 95, 1, 20);
  expectCell(sheet.cells['D'], 60, 110, 95, 23, 70);
  EXPECT_EQ(sheet.maxLineHeight, 50);
  EXPECT_EQ(sheet.maxCellWidth, 47);
  EXPECT_EQ(sheet.maxAscent, 35);
  EXPECT_EQ(sheet.maxDescent, 15);
}

TEST_F(SpriteSheetTest, FourthNumberIsTheAdvanceAndItsAbsenceKeepsThePreviousOne) {
  load(block(1, 10, 40, 52, {"A 1 30 31.5", "B 33 60   ", "C 62 70 -2.5"}));
  EXPECT_FLOAT_EQ(sheet.cells['A'].advance, 31.5f);
  EXPECT_FLOAT_EQ(sheet.cells['B'].advance, 0.0f);  // trailing spaces only
  EXPECT_FLOAT_EQ(sheet.cells['C'].advance, -2.5f);
  expectCell(sheet.cells['B'], 10, 52, 40, 33, 60);

  // Reloaded without advances, the cells keep theirs.
  loadSpriteSheet(sheet, writeSheet(kAbBlock));
  EXPECT_FLOAT_EQ(sheet.cells['A'].advance, 31.5f);
  EXPECT_EQ(sheet.cells['B'].xLeft, 33);
}

TEST_F(SpriteSheetTest, PercentFollowedBySpaceIsACellOnlyDoublePercentEndsABlock) {
  load(block(1, 10, 40, 52, {"A 1 4", "% 5 20", "= 23 30", "Z 33 40"}) + "\r\n" +
       block(2, 60, 95, 110, {"a 1 9"}));
  expectCell(sheet.cells['%'], 10, 52, 40, 5, 20);
  expectCell(sheet.cells['='], 10, 52, 40, 23, 30);  // '=' in a cell line is a code, not a header
  expectCell(sheet.cells['Z'], 10, 52, 40, 33, 40);
  expectCell(sheet.cells['a'], 60, 110, 95, 1, 9);
}

TEST_F(SpriteSheetTest, HighBytesAddressTheirOwnCells) {
  load(block(1, 0, 8, 9, {"\xE9 1 5", "\xFF 7 9"}));
  EXPECT_EQ(sheet.cells[0xE9].xRight, 5);
  EXPECT_EQ(sheet.cells[0xFF].xRight, 9);
}

TEST_F(SpriteSheetTest, AtlasSizeAndBrightnessAlphaTextureComeFromTheBmp) {
  sheet = SpriteSheet{};
  loadSpriteSheet(sheet, writeSheet(kAbBlock, 3, 2));
  EXPECT_EQ(sheet.atlasWidth, 3);
  EXPECT_EQ(sheet.atlasHeight, 2);
  ASSERT_NE(sheet.texture, 0u);
  ASSERT_TRUE(glIsTexture(sheet.texture));

  std::vector<unsigned char> rgba(3 * 2 * 4);
  glBindTexture(GL_TEXTURE_2D, sheet.texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (size_t pixel = 0; pixel < 6; ++pixel) {
    const unsigned char* p = &rgba[4 * pixel];
    unsigned char brightest = std::max(p[0], std::max(p[1], p[2]));
    EXPECT_EQ(p[3], brightest) << "pixel " << pixel;
  }
  EXPECT_EQ(rgba[3], 0);  // the black first pixel is transparent
}

TEST_F(SpriteSheetTest, ReloadReplacesTheTextureResetsMaximaAndKeepsUnnamedCells) {
  load(kAbBlock);
  GLuint first = sheet.texture;
  loadSpriteSheet(sheet, writeSheet(block(1, 0, 6, 8, {"B 2 5"})));
  EXPECT_FALSE(glIsTexture(first));
  EXPECT_TRUE(glIsTexture(sheet.texture));
  expectCell(sheet.cells['A'], 10, 52, 40, 1, 30);  // kept
  expectCell(sheet.cells['B'], 0, 8, 6, 2, 5);      // overwritten
  EXPECT_EQ(sheet.maxCellWidth, 3);
  EXPECT_EQ(sheet.maxLineHeight, 8);
  EXPECT_EQ(sheet.maxAscent, 6);
  EXPECT_EQ(sheet.maxDescent, 2);
}

// Descriptions that do not follow the format: whatever the scan finds is
// stored, nothing outside the text is read and no cell outside the table.
struct MalformedCase {
  const char* what;
  std::string description;
  char code;  // the cell to look at
  int32_t xLeft, xRight, yUp, maxCellWidth, maxLineHeight;
};

class MalformedDescriptionTest : public SpriteSheetTest,
                                 public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedDescriptionTest, StoresWhatTheScanFinds) {
  const MalformedCase& c = GetParam();
  SCOPED_TRACE(c.what);
  load(c.description);
  const SheetCell& cell = sheet.cells[static_cast<unsigned char>(c.code)];
  EXPECT_EQ(cell.xLeft, c.xLeft);
  EXPECT_EQ(cell.xRight, c.xRight);
  EXPECT_EQ(cell.yUp, c.yUp);
  EXPECT_EQ(sheet.maxCellWidth, c.maxCellWidth);
  EXPECT_EQ(sheet.maxLineHeight, c.maxLineHeight);
  EXPECT_NE(sheet.texture, 0u);
}

const int32_t kMax = std::numeric_limits<int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Descriptions, MalformedDescriptionTest,
    ::testing::Values(
        MalformedCase{"empty file", "", 'A', 0, 0, 0, 0, 0},
        MalformedCase{"no equals sign", "A 1 30\r\nB 2 3\r\n", 'A', 0, 0, 0, 0, 0},
        MalformedCase{"header cut short", "yup =10\r\nyalign =40\r\n", 'A', 0, 0, 0, 0, 0},
        // A header and nothing after it: the line height counts, no cell is made.
        MalformedCase{"header without cells", crlf({"a=10", "b=40", "c=52", ""}), '\0', 0, 0, 0, 0,
                      42},
        MalformedCase{"labels are free text", crlf({"top: =3", "base=9", "bottom= 12", "Q 4 9"}),
                      'Q', 4, 9, 3, 5, 0},  // yDown reads 0: numbers must follow '=' at once
        MalformedCase{"no line end at the end", "=1=2=3\r\nA 1 30", 'A', 1, 30, 1, 29, 2},
        MalformedCase{"cell code at the very end", "=1=2=3\r\nA", 'A', 0, 0, 1, 0, 2},
        MalformedCase{"letters instead of numbers", "=1=2=3\r\nA x y\r\n", 'A', 0, 0, 1, 0, 2},
        MalformedCase{"zero byte ends the text",
                      std::string("=1=2=3\r\nA 1 30\r\n\0B 5 6\r\n", 24) + "=7=8=9\r\nC 1 2", 'B',
                      0, 0, 0, 29, 2},
        MalformedCase{"widths beyond 32 bits are clamped", "=1=2=3\r\nA -2000000000 2000000000\r\n",
                      'A', -2000000000, 2000000000, 1, kMax, 2},
        MalformedCase{"line height below 32 bits is clamped",
                      "=2000000000=0=-2000000000\r\nA 1 2\r\n", 'A', 1, 2, 2000000000, 1, 0}));

TEST_F(SpriteSheetTest, AscentDescentAndLineHeightClampToTheLargest32BitValue) {
  load(
      "=-2000000000=2000000000=-2000000000\r\nA 1 2\r\n%%\r\n"
      "=0=-2000000000=2000000000\r\nB 1 2\r\n");
  EXPECT_EQ(sheet.maxAscent, kMax);
  EXPECT_EQ(sheet.maxDescent, kMax);
  EXPECT_EQ(sheet.maxLineHeight, 2000000000);
  EXPECT_EQ(sheet.cells['B'].yDown, 2000000000);
}

}  // namespace
