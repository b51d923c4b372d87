// Sprite sheets without a display: the fatal reports for missing and malformed
// files (each load runs in a child process whose folder receives ERROR.txt; the
// checks come before any GL call) and the start-up state of the sheet table.
#include "gfx/sprite_sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/picture_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

// Well formed, so a case that writes it can only fail on the atlas.
const std::string kDescription = "=10=40=52\r\nA 1 30\r\n";

// One broken folder and the exact report it must leave. The expected messages spell the accented
// letter as the single byte \xE9, so the comparison is byte for byte.
struct FatalCase {
  const char* what;
  bool writeDescription;
  std::string atlas;  // bytes of glyphs.bmp; absent when empty
  std::string message;
};

class SheetFatalTest : public ::testing::TestWithParam<FatalCase> {};

TEST_P(SheetFatalTest, EndsTheProgramWithTheMessage) {
  const FatalCase& c = GetParam();
  SCOPED_TRACE(c.what);
  TempDir dir;
  if (c.writeDescription) writeFile(dir.file("glyphs.txt"), kDescription);
  if (!c.atlas.empty()) writeFile(dir.file("glyphs.bmp"), c.atlas);
  // The sheet is named without a folder, so the expected messages hold only the bare file name and
  // not the temporary path.
  testsupport::ChildEnd end = testsupport::runInChild(dir.path(), [] {
    SpriteSheet local;
    loadSpriteSheet(local, "glyphs");
  });
  EXPECT_TRUE(end.exitedNormally);
  // A fatal end still exits with status 0, so the written report is what tells it from a normal
  // run.
  EXPECT_EQ(end.exitStatus, 0);
  ASSERT_TRUE(end.reportWritten);
  EXPECT_EQ(end.report, c.message);
}

// A single white pixel, good enough that the missing description is the only fault in its case.
const std::string kValidAtlas = picturefixtures::bmpFile(1, 1, {255, 255, 255});

// With both files missing the report names the description, which fixes the order of the checks:
// text first, atlas second. The 20-byte atlas stops short of the 54-byte BMP header.
INSTANTIATE_TEST_SUITE_P(
    Files, SheetFatalTest,
    ::testing::Values(FatalCase{"both missing", false, "", "glyphs.txt non trouv\xE9"},
                      FatalCase{"description missing", false, kValidAtlas,
                                "glyphs.txt non trouv\xE9"},
                      FatalCase{"atlas missing", true, "", "glyphs.bmp non trouv\xE9"},
                      FatalCase{"atlas header short", true, std::string(20, 'B'),
                                "Oups ! BMP != 54... I did it again!"},
                      FatalCase{"atlas of width zero", true, picturefixtures::bmpHeader(0, 4),
                                "FOUTAGE DE GUEULE !!!!!"}));

TEST(SheetTableTest, StartsWithOneHundredZeroSheetsAndTheInitialiserClearsThem) {
  ASSERT_EQ(sizeof(sheetTable) / sizeof(sheetTable[0]), 100u);
  for (const SpriteSheet& sheet : sheetTable) {
    ASSERT_EQ(sheet.texture, 0u);
    ASSERT_EQ(sheet.atlasWidth, 0);
    ASSERT_EQ(sheet.cells[255].xRight, 0);
  }
  // Dirties a cell, a style and a maximum of one sheet, so an initialiser that skipped one of
  // these kinds of field would be caught.
  sheetTable[7].cells[65].xLeft = 3;
  sheetTable[7].styles[9].topColour = 0xFF0000;
  sheetTable[7].maxAscent = 5;
  initSheetTable();
  EXPECT_EQ(sheetTable[7].cells[65].xLeft, 0);
  EXPECT_EQ(sheetTable[7].styles[9].topColour, 0);
  EXPECT_EQ(sheetTable[7].maxAscent, 0);
}

}  // namespace
