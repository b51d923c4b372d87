// The start-up table as the game's drawing code relies on it: the 18 pictures
// in their loading order with the slot and black-transparency flag each one
// must land in, the four fonts in entries 0 to 3, and the alien rows showing
// the pair of pictures of their type. The table is built from the game's slot
// constants, so a constant that drifts moves a picture; this catches it.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "game/field.h"
#include "game/game_state.h"
#include "game/startup_assets.h"

namespace {

struct ExpectedPicture {
  const char* path;
  int slot;
  bool blackIsTransparent;
};

const ExpectedPicture kExpectedPictures[] = {
    {"Images/A1.bmp", 0, true},
    {"Images/A2.bmp", 1, true},
    {"Images/B1.bmp", 2, true},
    {"Images/B2.bmp", 3, true},
    {"Images/C1.bmp", 4, true},
    {"Images/C2.bmp", 5, true},
    {"Images/D1.bmp", 20, true},
    {"Images/D2.bmp", 21, true},
    {"Images/E1.bmp", 22, true},
    {"Images/E2.bmp", 23, true},
    {"Images/V.png", 6, true},
    {"Images/missile1.png", 7, false},
    {"Images/missile2.bmp", 8, true},
    {"Images/background1.jpg", 10, false},
    {"Images/titre.png", 11, false},
    {"Images/bouton.png", 12, false},
    {"Images/background2.jpg", 13, false},
    {"Images/brique.png", 14, false},
};

TEST(StartupTable, PicturesGoIntoTheirSlotsInLoadingOrder) {
  ASSERT_EQ(kGamePictureCount, static_cast<int>(std::size(kExpectedPictures)));
  for (int i = 0; i < kGamePictureCount; ++i) {
    SCOPED_TRACE(kExpectedPictures[i].path);
    EXPECT_EQ(std::string(kGamePictures[i].path), kExpectedPictures[i].path);
    EXPECT_EQ(kGamePictures[i].slot, kExpectedPictures[i].slot);
    EXPECT_EQ(kGamePictures[i].blackIsTransparent, kExpectedPictures[i].blackIsTransparent);
  }
}

TEST(StartupTable, FontsFillEntriesZeroToThreeAndTextUsesEntryTwo) {
  const char* const expected[] = {"Images/ClassicRaw.ttf", "Images/Smash.ttf", "Images/Janda.ttf",
                                  "Images/NotTuned.ttf"};
  ASSERT_EQ(kGameFontCount, 4);
  for (int entry = 0; entry < kGameFontCount; ++entry) {
    EXPECT_EQ(std::string(kGameFonts[entry]), expected[entry]) << "entry " << entry;
  }
  EXPECT_EQ(kGameFontSize, 60);
  EXPECT_EQ(kTextFont, 2);
}

// Rows 0 and 1 show type A, row 2 B, row 3 C, rows 4 and 5 D, row 6 E: each
// row's first slot holds its type's first picture and the next slot its second.
TEST(StartupTable, EachAlienRowShowsItsTypesTwoPictures) {
  const char* const firstPicture[kAlienRows] = {"Images/A1.bmp", "Images/A1.bmp", "Images/B1.bmp",
                                                "Images/C1.bmp", "Images/D1.bmp", "Images/D1.bmp",
                                                "Images/E1.bmp"};
  const char* const secondPicture[kAlienRows] = {"Images/A2.bmp", "Images/A2.bmp", "Images/B2.bmp",
                                                 "Images/C2.bmp", "Images/D2.bmp", "Images/D2.bmp",
                                                 "Images/E2.bmp"};
  auto pathInSlot = [](int slot) {
    for (const PictureEntry& picture : kGamePictures) {
      if (picture.slot == slot) return std::string(picture.path);
    }
    return std::string("(empty)");
  };
  for (int row = 0; row < kAlienRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(pathInSlot(alienRowSprite[row]), firstPicture[row]);
    EXPECT_EQ(pathInSlot(alienRowSprite[row] + 1), secondPicture[row]);
  }
}

}  // namespace
