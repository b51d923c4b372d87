// The start-up table checked for what the game needs of it, not row by row:
// every slot the game draws from gets exactly one picture (no slot twice, none
// outside the sprite table), every picture and font it names is in the build's
// Images folder and loads with the game's own loaders (a BMP with a black
// surround with its black keyed out), and the entry the text is drawn with is
// one of the fonts loaded.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/field.h"
#include "game/game_state.h"
#include "game/startup_assets.h"
#include "gfx/sprite.h"
#include "gfx/texture_loader.h"
#include "tests/support/test_support.h"
#include "text/font.h"
#include "util/path_tools.h"

namespace {

using testsupport::buildPath;
using testsupport::fileIsThere;

// Every sprite slot the game's drawing code reads.
std::set<int> slotsTheGameDraws() {
  std::set<int> slots = {
      kShipSprite,  kAlienShotSprite, kPlayerShotSprite,      kWindowBackgroundSprite,
      kTitleSprite, kButtonSprite,    kFieldBackgroundSprite, kBrickSprite};
  for (int row = 0; row < kAlienRows; ++row) {
    slots.insert(alienRowSprite[row]);      // an alien row's first picture
    slots.insert(alienRowSprite[row] + 1);  // and its second
  }
  return slots;
}

TEST(StartupTable, EverySlotTheGameDrawsGetsExactlyOnePicture) {
  std::map<int, std::string> pictureOfSlot;
  std::set<std::string> paths;
  for (const PictureEntry& picture : kGamePictures) {
    SCOPED_TRACE(picture.path);
    EXPECT_GE(picture.slot, 0);
    EXPECT_LT(picture.slot, kSpriteSlotCount);
    EXPECT_TRUE(pictureOfSlot.emplace(picture.slot, picture.path).second)
        << "slot " << picture.slot << " also takes " << pictureOfSlot[picture.slot];
    EXPECT_TRUE(paths.insert(picture.path).second) << "loaded twice";
  }
  std::set<int> filled;
  for (const auto& entry : pictureOfSlot) filled.insert(entry.first);
  EXPECT_EQ(filled, slotsTheGameDraws());
  // Two rows share their pictures exactly when they show the same alien type.
  for (int row = 0; row < kAlienRows; ++row) {
    EXPECT_NE(pictureOfSlot[alienRowSprite[row]], pictureOfSlot[alienRowSprite[row] + 1])
        << "row " << row << " has one picture for both frames";
  }
}

// Fails rather than skips: the build's images step makes the Images folder.
TEST(StartupTable, EveryPictureIsThereAndLoads) {
  testsupport::ensureGlContext();
  for (const PictureEntry& picture : kGamePictures) {
    SCOPED_TRACE(picture.path);
    const std::string path = buildPath(picture.path);
    ASSERT_TRUE(fileIsThere(path)) << "not made by the build's images step";
    Sprite loaded{};
    loadTexture(loaded, path, picture.blackIsTransparent);  // a broken picture ends the test
    EXPECT_GT(loaded.width, 0);
    EXPECT_GT(loaded.height, 0);
    GLuint texture = static_cast<GLuint>(loaded.texture);
    ASSERT_TRUE(glIsTexture(texture));
    // A BMP has no alpha: one drawn with a black surround must have it keyed out,
    // or the sprite shows as a black box over the field.
    if (pathTools.extensionOf(picture.path) == "bmp") {
      std::vector<unsigned char> rgba(static_cast<size_t>(loaded.width) * loaded.height * 4);
      glBindTexture(GL_TEXTURE_2D, texture);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      if (rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0) {
        EXPECT_EQ(rgba[3], 0) << "a black corner not keyed out";
      }
    }
    glDeleteTextures(1, &texture);
  }
}

TEST(StartupTable, EveryFontIsThereAndLoadsAndTheTextFontIsOneOfThem) {
  testsupport::ensureGlContext();
  EXPECT_GE(kTextFont, 0);
  EXPECT_LT(kTextFont, kGameFontCount);
  EXPECT_LE(kGameFontCount, kFontEntryCount);
  std::set<std::string> paths;
  for (int entry = 0; entry < kGameFontCount; ++entry) {
    SCOPED_TRACE(kGameFonts[entry]);
    EXPECT_TRUE(paths.insert(kGameFonts[entry]).second) << "named twice";
    const std::string path = buildPath(kGameFonts[entry]);
    ASSERT_TRUE(fileIsThere(path)) << "not copied by the build's images step";
    Font font;
    ASSERT_NO_THROW(createFont(font, path, kGameFontSize));
    EXPECT_GT(font.advance[static_cast<unsigned char>('A')], 0);
    if (entry == kTextFont) {  // every glyph of the game's labels and numbers
      for (char c : std::string("SCORE:0123456789VIESNiveauFACILENORMALEXPERTRESTART")) {
        EXPECT_GT(font.advance[static_cast<unsigned char>(c)], 0) << c;
      }
    }
    releaseFont(font);
  }
}

}  // namespace
