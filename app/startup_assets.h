// The game's start-up contract: which picture file goes into which slot of the
// sprite table (and whether pure black is transparent in it), and which font
// file goes into which entry of the font table. The game's drawing code
// addresses everything by these slot and entry numbers. Paths are relative to
// the working directory.
#pragma once

#include <cstdint>

struct PictureEntry {
  const char* path;
  int32_t slot;
  bool blackIsTransparent;
};

const int gamePictureCount = 18;
const int gameFontCount = 4;
const int gameFontSize = 60;

// The 18 pictures in loading order.
extern const PictureEntry gamePictures[gamePictureCount];
// Font files of font-table entries 0 to 3.
extern const char* const gameFonts[gameFontCount];

// Loads the 18 pictures, in order, each into its slot with app.loadSprite.
void loadGamePictures();
