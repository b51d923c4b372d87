// Pictures, sheets and fonts loaded before any window exists (no GL context):
// each ends through the fatal report with a message that names the file and
// says to create the window first, instead of a texture 0 drawn as a white
// square or an invisible font. The inputs are made by ImageMagick.
#include "gfx/window_first.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gfx/sprite_sheet.h"
#include "gfx/texture_loader.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/test_support.h"
#include "text/atlas_sheet.h"
#include "text/font.h"

namespace {

using picturefixtures::runConvert;
using testsupport::ChildEnd;
using testsupport::runInChild;
using testsupport::TempDir;

TEST(WindowFirst, EveryLoaderEndsWithTheFileAndWhatToDo) {
  TempDir dir;
  if (!runConvert("-size 8x8 xc:'#20C040' '" + dir.file("green.png") + "'") ||
      !runConvert("-size 8x8 xc:'#C02040' 'BMP3:" + dir.file("red.bmp") + "'") ||
      !runConvert("-size 8x8 xc:'#2040C0' 'BMP3:" + dir.file("sheet.bmp") + "'")) {
    GTEST_SKIP() << "ImageMagick's convert cannot make the pictures";
  }
  testsupport::writeFile(dir.file("sheet.txt"), "");
  struct Case {
    const char* what;
    std::string path;  // the file the message must name
    std::function<void()> load;
  };
  const Case cases[] = {
      {"PNG picture", dir.file("green.png"),
       [&] {
         Sprite slot = {};
         loadTexture(slot, dir.file("green.png"), false);
       }},
      {"BMP picture", dir.file("red.bmp"),
       [&] {
         Sprite slot = {};
         loadTexture(slot, dir.file("red.bmp"), true);
       }},
      {"sprite sheet", dir.file("sheet.bmp"),
       [&] { loadSpriteSheet(sheetTable[0], dir.file("sheet")); }},
      {"sheet from an atlas in memory", "a glyph atlas in memory",
       [&] { loadSheetFromAtlas(sheetTable[1], GlyphAtlas{}); }},
      {"font", testsupport::kDejaVuSans,
       [&] { loadFontOrFail(fontTable[0], testsupport::kDejaVuSans, 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildEnd end = runInChild(dir.path(), c.load, 60);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, windowFirstMessage(c.path));
  }
  EXPECT_NE(windowFirstMessage("x.png").find("create the window first"), std::string::npos);
}

// A sheet made from a font entry that was never loaded (as one loaded before
// the window) ends with a message saying so, not with FreeType's refusal of
// its first glyph thrown out of the program.
TEST(WindowFirst, SheetFromAFontNotLoadedSaysSo) {
  TempDir dir;
  ChildEnd end = runInChild(
      dir.path(), [] { loadSheetFromFont(sheetTable[2], Font{}); }, 30);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, kFontNotLoadedMessage);
}

}  // namespace
