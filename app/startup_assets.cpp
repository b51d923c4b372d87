/*
 * Holds the picture and font lists as constant data and loads the pictures by handing each row to
 * app.loadSprite.
 */
#include "app/startup_assets.h"

#include "app/app.h"

// Row order and slot are independent: D1.bmp is the seventh row but fills slot 20.
const PictureEntry gamePictures[gamePictureCount] = {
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

// Here the position is the entry number: Smash.ttf is entry 1, so reordering the list changes
// which font an entry means.
const char* const gameFonts[gameFontCount] = {
    "Images/ClassicRaw.ttf",
    "Images/Smash.ttf",
    "Images/Janda.ttf",
    "Images/NotTuned.ttf",
};

void loadGamePictures() {
  for (const PictureEntry& picture : gamePictures) {
    app.loadSprite(picture.path, picture.slot, picture.blackIsTransparent);
  }
}
