/*
 * Holds the tables of picture and font files and walks each in order at start-up, filling the
 * sprite slots and font entries that the drawing code later looks up by the same constants.
 */
#include "game/startup_assets.h"

#include <string>
#include <vector>

#include "app/app.h"
#include "game/game_state.h"
#include "gfx/texture_loader.h"
#include "text/font.h"

// The rows must number kGamePictureCount: extra ones do not compile, while a lacking one would be
// zero-filled, leaving a null path that cannot become a std::string.
const PictureEntry kGamePictures[kGamePictureCount] = {
    {"Images/A1.bmp", kAlienTypeASprite, true},
    {"Images/A2.bmp", kAlienTypeASprite + 1, true},
    {"Images/B1.bmp", kAlienTypeBSprite, true},
    {"Images/B2.bmp", kAlienTypeBSprite + 1, true},
    {"Images/C1.bmp", kAlienTypeCSprite, true},
    {"Images/C2.bmp", kAlienTypeCSprite + 1, true},
    {"Images/D1.bmp", kAlienTypeDSprite, true},
    {"Images/D2.bmp", kAlienTypeDSprite + 1, true},
    {"Images/E1.bmp", kAlienTypeESprite, true},
    {"Images/E2.bmp", kAlienTypeESprite + 1, true},
    {"Images/V.png", kShipSprite, true},
    {"Images/missile1.png", kAlienShotSprite, false},
    {"Images/missile2.bmp", kPlayerShotSprite, true},
    {"Images/background1.jpg", kWindowBackgroundSprite, false},
    {"Images/titre.png", kTitleSprite, false},
    {"Images/bouton.png", kButtonSprite, false},
    {"Images/background2.jpg", kFieldBackgroundSprite, false},
    {"Images/brique.png", kBrickSprite, false},
};

// Position matters: kTextFont is 2, so the third file is the one the screens print with.
const char* const kGameFonts[kGameFontCount] = {
    "Images/ClassicRaw.ttf",
    "Images/Smash.ttf",
    "Images/Janda.ttf",
    "Images/NotTuned.ttf",
};

void loadGamePictures() {
  // The large pictures are decoded on threads while the ones before them upload;
  // the preloader lives for the loading and its threads end with it.
  std::vector<std::string> paths;
  for (const PictureEntry& picture : kGamePictures) paths.push_back(picture.path);
  const PicturePreloader preloader(paths);
  for (const PictureEntry& picture : kGamePictures) {
    app.loadSprite(picture.path, picture.slot, picture.blackIsTransparent);
  }
}

void loadGameFonts() {
  // One index serves both arrays, so reordering kGameFonts changes which font each fontTable entry
  // holds.
  for (int entry = 0; entry < kGameFontCount; ++entry) {
    loadFontOrFail(fontTable[entry], kGameFonts[entry], kGameFontSize);
  }
}
